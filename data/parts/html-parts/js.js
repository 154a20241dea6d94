// The published roster site's own script.

// Shows picture n of the current section ("shift_" + n + ".gif") in the
// image whose id is myImg.
function replaceImg(n) {
  var img = document.getElementById('myImg');
  if (img) img.src = 'shift_' + n + '.gif';
}

// The link under the shift-kind pane shows and hides the pane.
function toggleShiftKinds() {
  var pane = document.getElementById('syubetu-img');
  if (!pane) return false;
  pane.style.display = (pane.style.display === 'none') ? '' : 'none';
  return false;
}

(function () {
  function wire() {
    var box = document.getElementById('syubetu-link');
    if (!box) return;
    var link = box.getElementsByTagName('a')[0];
    if (link) link.onclick = toggleShiftKinds;
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wire);
  else wire();
})();
