// The title bar is a window drag region: pressing the primary button on it
// (not on a control inside it) moves the window, a double click toggles
// maximisation. WebKitGTK has no app-region support, so the page asks the
// shell. Injected at document start, in the top frame only.
(function () {
  if (window.top !== window) return;
  var interactive = 'a,button,input,select,textarea,label,[role="button"],[contenteditable="true"]';
  function region(event) {
    var t = event.target;
    if (!t || !t.closest || t.closest(interactive)) return null;
    return t.closest('[data-drag-region]');
  }
  window.addEventListener('mousedown', function (event) {
    if (event.button !== 0 || event.detail > 1 || !region(event)) return;
    event.preventDefault();
    window.webkit.messageHandlers.kestraneWindow.postMessage('drag');
  });
  window.addEventListener('dblclick', function (event) {
    if (event.button !== 0 || !region(event)) return;
    window.webkit.messageHandlers.kestraneWindow.postMessage('toggle-maximize');
  });
})();
