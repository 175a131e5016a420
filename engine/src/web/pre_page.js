// Before the program starts: the kept folder (Module.keptFolder, set by the page) is mounted over
// the browser's storage and read back from it, so the program finds what it kept last time.
Module['preRun'] = [].concat(Module['preRun'] || [], [function() {
  var folder = Module['keptFolder'];
  if (!folder) return;
  folder = folder.replace(/\/+$/, '');
  Module['keptFolder'] = folder;
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('kept-folder');
  IDBFS.syncfs(FS.lookupPath(folder).node.mount, true, function(failure) {
    // The game still starts: every save then fails, and says so, as on a disk that refuses writes.
    if (failure) {
      Module['keptFolderProblem'] = 'the browser\'s storage could not be read: ' + failure;
      err(Module['keptFolderProblem']);
    }
    removeRunDependency('kept-folder');
  });
}]);
