// BotReport: what a balance run leaves behind: milestones, a time series, charts and one summary line.
#include "BotReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Replaces whatever the file held, writing bytes as given. `error` is set only on failure, so a
// caller may pass in a string it has already cleared.
bool writeText(const std::string& path, const std::string& text, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test: text still in the stream's buffer is written out here, so a disk
    // that fills up at the last moment shows as a failure too.
    out.close();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// The widest sample decides how many depth columns the series has, and at least one is there even
// without samples. The CSV and the charts must use the same count, since it fixes where the later
// columns stand.
size_t planetColumns(const BalanceBot& bot) {
    size_t n = 1;
    for (const auto& s : bot.samples()) n = std::max(n, s.depth.size());
    return n;
}

// Charts are a convenience: a machine without gnuplot still gets the numbers.
void drawCharts(const std::string& folder, size_t planets) {
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "bedrockly: gnuplot is not installed; the report has no charts\n");
        return;
    }
    std::string depth;
    for (size_t p = 0; p < planets; ++p) {
        if (p) depth += ", ";
        // gnuplot counts columns from 1, and seconds, coin and star take the first three: planet 0
        // is column 4, planet 2 column 6.
        depth += "f u ($1/3600):" + std::to_string(4 + p) + " w l lw 2 t 'planet " + std::to_string(p) + "'";
    }
    const std::string q = folder + "/series.csv";
    // A logarithmic axis has no place for zero, so coins and stars at 0 become 1/0, which gnuplot
    // leaves out. The log scale stays on for the depths and is taken off before the quests. The
    // claimed count is the last column: with 5 planets the depths fill 4 to 8, drill to storage 9
    // to 14, and quests are 4 + 5 + 6 = 15.
    const std::string script =
        "set datafile separator ','\nset terminal pngcairo size 900,420 font 'sans,10'\n"
        "set key top left\nset grid\nset xlabel 'game hours'\nf='" + q + "'\n"
        "set output '" + folder + "/coins.png'\nset ylabel 'coins'\nset logscale y\n"
        "plot f u ($1/3600):($2>0?$2:1/0) w l lw 2 t 'coins', f u ($1/3600):($3>0?$3:1/0) w l lw 2 t 'stars'\n"
        "set output '" + folder + "/depth.png'\nset ylabel 'depth (m)'\nplot " + depth + "\n"
        "unset logscale y\nset output '" + folder + "/quests.png'\nset ylabel 'quests claimed'\n"
        "plot f u ($1/3600):" + std::to_string(4 + planets + 6) + " w steps lw 2 t 'claimed'\n";
    const std::string scriptPath = folder + "/charts.gp";
    std::string ignored;
    if (!writeText(scriptPath, script, &ignored)) return;
    if (std::system(("gnuplot '" + scriptPath + "' 2>/dev/null").c_str()) != 0)
        std::fprintf(stderr, "bedrockly: gnuplot failed on %s\n", scriptPath.c_str());
}

} // namespace

std::string BotReport::clock(double seconds) {
    // The fraction is cut off, not rounded, and hours run on past a day: 3725.9 gives 1:02:05,
    // 90000 gives 25:00:00.
    const long long s = static_cast<long long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Takes its own copy of the times, so callers may pass them unsorted and keep theirs unchanged.
// With {100, 400} from 0 until 600 the stretches are 100, 300 and 200: the result is 300 and
// `start` gets 100. With no time in the range, the whole span is the stretch.
double BotReport::longestGap(std::vector<double> times, double from, double until, double* start) {
    std::sort(times.begin(), times.end());
    // The end of the range stands in as a last event, so the loop also measures the stretch after
    // the final real one.
    times.push_back(until);
    double longest = 0, last = from, begins = from;
    for (double t : times) {
        if (t < from || t > until) continue;
        // Strictly longer, so of equal stretches the earliest is the one reported.
        if (t - last > longest) {
            longest = t - last;
            begins = last;
        }
        last = t;
    }
    if (start) *start = begins;
    return longest;
}

namespace {

// The claims, with the ending as the last of them: the final quest's claim is what starts it.
std::vector<double> claimsWithEnding(const BalanceBot& bot) {
    std::vector<double> claims = bot.claimTimes();
    if (bot.endingReached()) claims.push_back(bot.endingAt());
    return claims;
}

// Gaps are measured up to the ending when there was one, so play after it does not count as
// waiting.
double runEnd(const BalanceBot& bot, const BotReport::Run& run) { return bot.endingReached() ? bot.endingAt() : run.gameSeconds; }

}  // namespace

std::string BotReport::summary(const BalanceBot& bot, const Run& run) {
    const std::vector<double> claims = claimsWithEnding(bot);
    // Counted from the first claim: the wait before it is not a gap between claims. Without any
    // claim the whole run is given.
    const double claimGap = claims.empty() ? runEnd(bot, run) : longestGap(claims, claims.front(), runEnd(bot, run));
    char text[512];
    std::snprintf(text, sizeof text,
                  "bot: attention %g s; %s; longest gap between quest claims %s; game %.2f h in %.2f s wall: %.0fx real "
                  "time; saves %s; %lld touches, %lld refused, %lld changed nothing",
                  bot.attention(), bot.endingReached() ? ("ending at " + clock(bot.endingAt())).c_str() : "ending not reached",
                  clock(claimGap).c_str(), run.gameSeconds / 3600, run.wallSeconds,
                  run.wallSeconds > 0 ? run.gameSeconds / run.wallSeconds : 0.0,
                  run.synced ? "synced" : "not synced (a scratch folder)", static_cast<long long>(bot.touches()),
                  static_cast<long long>(bot.refusedTouches()), static_cast<long long>(bot.idleTouches()));
    return text;
}

bool BotReport::write(const std::string& folder, const BalanceBot& bot, const Run& run, std::string* error) {
    // A folder that could not be made shows when the first file in it fails to open, and that
    // error is the one returned.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string md = "| game time | milestone |\n|---|---|\n";
    for (const auto& m : bot.milestones()) {
        md += "| ";
        md += clock(m.seconds);
        md += " | ";
        md += m.what;
        md += " |\n";
    }
    md += "\n";
    md += summary(bot, run);
    md += "\n";

    // What the content is tuned against.
    const double end = runEnd(bot, run);
    std::vector<double> busy = bot.purchaseTimes();
    const std::vector<double> claims = claimsWithEnding(bot);
    busy.insert(busy.end(), claims.begin(), claims.end());
    std::sort(busy.begin(), busy.end());
    md += "\nPacing:\n\n";
    if (bot.purchaseTimes().empty()) {
        md += "- first purchase: none\n";
    } else {
        const double first = *std::min_element(bot.purchaseTimes().begin(), bot.purchaseTimes().end());
        md += "- first purchase: " + clock(first);
        // A negative time means the mining screen never came up, so there is nothing to measure
        // from.
        if (bot.firstMiningAt() >= 0) md += " (" + clock(first - bot.firstMiningAt()) + " after the mining screen first came up)";
        md += "\n";
    }
    // Both stretches are cut at the hour mark: with purchases at 3000 s and 4500 s and none
    // between, this one sees 600 s and the next 900 s. A shorter run is measured to its own end.
    md += "- longest stretch without a purchase or a claim in the first hour: " + clock(longestGap(busy, 0, std::min(end, 3600.0))) + "\n";
    double idleFrom = 0;
    const double idle = end > 3600 ? longestGap(busy, 3600, end, &idleFrom) : 0;
    md += "- longest stretch without a purchase or a claim after the first hour: " +
          (end > 3600 ? clock(idle) + " (from " + clock(idleFrom) + ")" : std::string("-")) + "\n";
    md += "- level quests met only by putting an older row back in use: " +
          std::string(bot.partsBackInUse().empty() ? "none" : std::to_string(bot.partsBackInUse().size())) + "\n";
    for (const auto& q : bot.partsBackInUse()) md += "  - " + q + "\n";
    md += "- event quests, from joining the board to being met:\n";
    for (const auto& e : bot.eventQuests()) {
        md += "  - quest " + std::to_string(e.index) + " \"" + e.title + "\": joined " + clock(e.joined) + ", ";
        // A negative `met` marks a quest still open; its wait is then counted to the end of the
        // run.
        md += e.met >= 0 ? "met after " + clock(e.met - e.joined) : "not met after " + clock(end - e.joined);
        md += "\n";
    }

    for (const auto& p : bot.refusedPaths()) {
        md += "refused: ";
        md += p;
        md += "\n";
    }
    for (const auto& p : bot.idlePaths()) {
        md += "changed nothing: ";
        md += p;
        md += "\n";
    }
    md += "\nOn the board at the end:\n\n";
    for (const auto& q : bot.boardAtEnd()) {
        md += "- ";
        md += q;
        md += "\n";
    }
    md += "\nThe next upgrades at the end, on the planet last played:\n\n";
    for (const auto& u : bot.upgradesAtEnd()) {
        md += "- ";
        md += u;
        md += "\n";
    }
    md += "\n| feature | uses |\n|---|---|\n";
    for (int f = 0; f < BalanceBot::FeatureCount; ++f)
        md += "| " + std::string(BalanceBot::featureName(f)) + " | " + std::to_string(bot.featureUses(f)) + " |\n";
    // Written before the series, so the milestones remain on disk even if the series fails.
    if (!writeText(folder + "/milestones.md", md, error)) return false;

    const size_t planets = planetColumns(bot);
    // The column order is a contract with drawCharts, which picks columns by number, and with the
    // rows below.
    std::string csv = "seconds,coin,star";
    for (size_t p = 0; p < planets; ++p) csv += ",depth" + std::to_string(p);
    csv += ",drill,power,engine,factory,cargo,storage,quests\n";
    char line[64];
    for (const auto& s : bot.samples()) {
        std::snprintf(line, sizeof line, "%lld,%lld,%lld", static_cast<long long>(s.seconds), static_cast<long long>(s.coin),
                      static_cast<long long>(s.star));
        csv += line;
        for (size_t p = 0; p < planets; ++p) {
            // A sample with fewer planets than the widest is filled up with zeros, or its drill
            // and quest figures would slide into the wrong columns.
            std::snprintf(line, sizeof line, ",%lld", static_cast<long long>(p < s.depth.size() ? s.depth[p] : 0));
            csv += line;
        }
        std::snprintf(line, sizeof line, ",%d,%d,%d,%d,%d,%.3f,%d\n", s.drill, s.power, s.engine, s.factory, s.cargo,
                      s.storageFill, s.questsClaimed);
        csv += line;
    }
    if (!writeText(folder + "/series.csv", csv, error)) return false;
    // Last, because gnuplot reads the finished series from the disk. Missing charts do not make
    // the report fail.
    drawCharts(folder, planets);
    return true;
}
