// Before the program starts: the kept folder (Module.keptFolder, set by the page) is mounted over
// the browser's storage and read back from it, so the program finds what it kept last time.
//
// One page at a time has it: each page holds its own copy in memory and stores it whole, so a
// second tab would put its copy over the first's saves. The second waits (and says so) until the
// first is closed; a reload waits only for the page it replaces to go.
Module['preRun'] = [].concat(Module['preRun'] || [], [function() {
  var folder = Module['keptFolder'];
  if (!folder) return;
  folder = folder.replace(/\/+$/, '');
  Module['keptFolder'] = folder;
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('kept-folder');
  var readBack = function() {
    IDBFS.syncfs(FS.lookupPath(folder).node.mount, true, function(failure) {
      // The game still starts: every save then fails, and says so, as on a disk that refuses writes.
      if (failure) {
        Module['keptFolderProblem'] = 'the browser\'s storage could not be read: ' + failure;
        err(Module['keptFolderProblem']);
      }
      removeRunDependency('kept-folder');
    });
  };
  if (typeof navigator === 'undefined' || !navigator.locks) {
    readBack();
    return;
  }
  var granted = false;
  setTimeout(function() {
    if (!granted && Module['showMessage'])
      Module['showMessage']('The game is open in another tab or window of this browser: it starts here once that one is closed.');
  }, 2000);
  // Held for as long as the page lives: the promise is never settled.
  navigator.locks.request('bedrockly-kept:' + folder, function() {
    granted = true;
    if (Module['showMessage']) Module['showMessage']('');
    readBack();
    return new Promise(function() {});
  });
}]);
