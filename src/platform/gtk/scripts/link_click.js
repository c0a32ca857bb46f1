// Clicks on links that would open a new window (target _blank, or Ctrl/Shift
// held) with a web or mail/phone address go to the system's handler instead.
// Injected by the shell at document start, in the top frame only.
(function () {
  if (window.top !== window) return;
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var el = path[i];
      if (el && el.tagName && el.tagName.toLowerCase() === 'a') { link = el; break; }
    }
    if (!link || !link.href) return;
    var newWindow = link.target === '_blank' || event.ctrlKey || event.shiftKey;
    if (!newWindow) return;
    var scheme;
    try { scheme = new URL(link.href).protocol; } catch (e) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(scheme) < 0) return;
    event.preventDefault();
    window.webkit.messageHandlers.kestraneOpener.postMessage(link.href);
  });
})();
