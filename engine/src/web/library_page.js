// The page's side of WebPage: the kept folder's storage, the page's events and the player's files.
//
// The kept folder lives in memory and is copied to the browser's storage (IndexedDB) as a whole.
// A sync of a file or a folder of it, and a deletion in it, wait for that copy: a desktop's disk
// has a file once its sync returns, and the page keeps the same promise. A deletion waits too
// because a database's commit is a deletion (its rollback journal's), which no sync follows.

mergeInto(LibraryManager.library, {
  $pageKept__deps: ['$FS', '$IDBFS', '$Asyncify'],
  $pageKept: {
    // Whether the node is the kept folder or lies in it.
    holds: function(node) {
      var folder = Module['keptFolder'];
      return !!folder && !!node && !!node.mount && node.mount.mountpoint === folder.replace(/\/+$/, '');
    },
    // A file written twice within the clock's resolution would look unchanged to the copy, which
    // compares modification times: the synced file's time moves on by at least a millisecond.
    touch: function(node) {
      if (node && typeof node.timestamp === 'number') node.timestamp = Math.max(Date.now(), node.timestamp + 1);
    },
    // Copies the folder to the storage in one transaction; done(0), or done(errno) when refused.
    store: function(done) {
      var folder = Module['keptFolder'].replace(/\/+$/, '');
      var mount;
      try {
        mount = FS.lookupPath(folder).node.mount;
      } catch (e) {
        done({{{ cDefine('EIO') }}});
        return;
      }
      IDBFS.getDB(mount.mountpoint, function(failure, db) {
        if (failure) {
          err('the kept folder cannot reach the browser\'s storage: ' + failure);
          done({{{ cDefine('EIO') }}});
          return;
        }
        // Written through to the disk before the transaction reports done, as a sync is on the
        // desktop; browsers that know no such option ignore it.
        if (!db.pageStrict) {
          var transaction = db.transaction.bind(db);
          db.transaction = function(names, mode) { return transaction(names, mode, {durability: 'strict'}); };
          db.pageStrict = true;
        }
        IDBFS.syncfs(mount, false, function(failure) {
          if (failure) err('the browser\'s storage refused the kept folder: ' + failure);
          done(failure ? {{{ cDefine('EIO') }}} : 0);
        });
      });
    },
    // Runs f now, or as soon as the program waits for the storage no more: what the page sends
    // while it waits would start a second wait inside the first.
    whenAwake: function(f) {
      if (Asyncify.currData) {
        setTimeout(function() { pageKept.whenAwake(f); }, 5);
      } else {
        f();
      }
    },
  },

  fd_sync__deps: ['$pageKept'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    if (Asyncify.state === Asyncify.State.Rewinding) return Asyncify.handleSleep(null);
    var stream = FS.getStream(fd);
    if (!stream) return {{{ cDefine('EBADF') }}};
    if (!pageKept.holds(stream.node)) return 0;
    pageKept.touch(stream.node);
    return Asyncify.handleSleep(function(wakeUp) { pageKept.store(wakeUp); });
  },

  __syscall_fdatasync__deps: ['$pageKept'],
  __syscall_fdatasync__sig: 'ii',
  __syscall_fdatasync: function(fd) {
    if (Asyncify.state === Asyncify.State.Rewinding) return Asyncify.handleSleep(null);
    var stream = FS.getStream(fd);
    if (!stream) return -{{{ cDefine('EBADF') }}};
    if (!pageKept.holds(stream.node)) return 0;
    pageKept.touch(stream.node);
    return Asyncify.handleSleep(function(wakeUp) {
      pageKept.store(function(errno) { wakeUp(errno ? -errno : 0); });
    });
  },

  __syscall_unlinkat__deps: ['$pageKept', '$SYSCALLS'],
  __syscall_unlinkat__sig: 'iiii',
  __syscall_unlinkat: function(dirfd, path, flags) {
    // Woken again after the copy: the file is gone already, and must not be deleted twice.
    if (Asyncify.state === Asyncify.State.Rewinding) return Asyncify.handleSleep(null);
    var kept = false;
    try {
      path = SYSCALLS.calculateAt(dirfd, UTF8ToString(path));
      var parent = FS.lookupPath(path, {parent: true}).node;
      kept = pageKept.holds(parent);
      if (flags === 0) {
        FS.unlink(path);
      } else if (flags === {{{ cDefine('AT_REMOVEDIR') }}}) {
        FS.rmdir(path);
      } else {
        return -{{{ cDefine('EINVAL') }}};
      }
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
    if (!kept) return 0;
    return Asyncify.handleSleep(function(wakeUp) {
      pageKept.store(function(errno) { wakeUp(errno ? -errno : 0); });
    });
  },

  page_keep__deps: ['$pageKept'],
  page_keep__sig: 'i',
  page_keep: function() {
    if (Asyncify.state === Asyncify.State.Rewinding) return Asyncify.handleSleep(null);
    if (!Module['keptFolder']) return 0;
    return Asyncify.handleSleep(function(wakeUp) { pageKept.store(wakeUp); });
  },

  page_kept_folder__deps: ['malloc'],
  page_kept_folder: function(problem) {
    var text = problem ? Module['keptFolderProblem'] : Module['keptFolder'];
    if (!text) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  },

  page_language__deps: ['malloc'],
  page_language: function() {
    var text = navigator.language || '';
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  },

  page_own_address__deps: ['malloc'],
  page_own_address: function(address) {
    var resolved;
    try {
      resolved = new URL(UTF8ToString(address), location.href);
    } catch (e) {
      return 0;
    }
    if (resolved.origin !== location.origin) return 0;
    var text = resolved.href;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  },

  page_option__deps: ['malloc'],
  page_option: function(name, present) {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    HEAP32[present >> 2] = value === null ? 0 : 1;
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
  },

  // SDL's browser backends call these of the compiler's library without naming them.
  page_listen__deps: ['$pageKept', 'malloc', 'free', '$autoResumeAudioContext', '$dynCall'],
  page_listen: function() {
    var call = function(name) {
      var args = Array.prototype.slice.call(arguments, 1);
      pageKept.whenAwake(function() { Module['_' + name].apply(null, args); });
    };
    document.addEventListener('visibilitychange', function() {
      call('page_visibility', document.visibilityState === 'hidden' ? 1 : 0);
    });
    // Leaving the page, or putting it in the back-forward cache: the last chance to save.
    window.addEventListener('pagehide', function() { call('page_visibility', 1); });
    window.addEventListener('pageshow', function(e) { if (e.persisted) call('page_visibility', 0); });
    Module['pageDownload'] = function() { call('page_download_requested'); };
    Module['pageFileChosen'] = function(file) {
      return file.arrayBuffer().then(function(buffer) {
        pageKept.whenAwake(function() {
          var bytes = new Uint8Array(buffer);
          var nameSize = lengthBytesUTF8(file.name) + 1;
          var name = _malloc(nameSize);
          stringToUTF8(file.name, name, nameSize);
          var data = _malloc(Math.max(bytes.length, 1));
          HEAPU8.set(bytes, data);
          Module['_page_file_chosen'](name, data, bytes.length);
          _free(name);
          _free(data);
        });
      });
    };
    // For whatever else the page calls: it waits its turn the same way.
    Module['pageWhenAwake'] = pageKept.whenAwake;
  },

  page_fetch_abort__deps: ['$Fetch'],
  page_fetch_abort: function(id) {
    var xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
  },

  page_download: function(name, data, size, mime) {
    var blob = new Blob([HEAPU8.slice(data, data + size)], {type: UTF8ToString(mime)});
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
  },

  page_show_message: function(text) {
    text = UTF8ToString(text);
    if (Module['showMessage']) Module['showMessage'](text);
  },

  page_reload: function() { location.reload(); },
});
