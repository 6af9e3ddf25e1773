// The simulated PC's calls to the page: each goes to Module.page, the object that started it.
mergeInto(LibraryManager.library, {
  page_now: function () { return Module.page.now(); },
  page_due: function (simMs) { return Module.page.due(simMs) ? 1 : 0; },
  page_wait: function () {
    return Asyncify.handleSleep(function (wakeUp) { Module.page.wait().then(function () { wakeUp(); }); });
  },
  page_show: function (rgba, width, height) {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  page_play: function (samples, count) {
    Module.page.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
  },
  page_take_key: function () { return Module.page.takeKey(); },
  page_listening: function () { return Module.page.listening() ? 1 : 0; },
  page_capture: function (second, rgba, width, height) {
    Module.page.capture(second, HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },
});
