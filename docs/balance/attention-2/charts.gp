set datafile separator ','
set terminal pngcairo size 900,420 font 'sans,10'
set key top left
set grid
set xlabel 'game hours'
f='docs/balance/attention-2/series.csv'
set output 'docs/balance/attention-2/coins.png'
set ylabel 'coins'
set logscale y
plot f u ($1/3600):($2>0?$2:1/0) w l lw 2 t 'coins', f u ($1/3600):($3>0?$3:1/0) w l lw 2 t 'stars'
set output 'docs/balance/attention-2/depth.png'
set ylabel 'depth (m)'
plot f u ($1/3600):4 w l lw 2 t 'planet 0', f u ($1/3600):5 w l lw 2 t 'planet 1', f u ($1/3600):6 w l lw 2 t 'planet 2', f u ($1/3600):7 w l lw 2 t 'planet 3', f u ($1/3600):8 w l lw 2 t 'planet 4'
unset logscale y
set output 'docs/balance/attention-2/quests.png'
set ylabel 'quests claimed'
plot f u ($1/3600):15 w steps lw 2 t 'claimed'
