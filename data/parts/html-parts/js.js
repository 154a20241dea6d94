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
  if (!pane) return;
  pane.style.display = (pane.style.display === 'none') ? '' : 'none';
}

// One listener on the document, so the link works however early it is
// clicked.
document.addEventListener('click', function (e) {
  var t = e.target;
  while (t && t !== document) {
    if (t.tagName === 'A' && t.parentNode && t.parentNode.id === 'syubetu-link') {
      e.preventDefault();
      toggleShiftKinds();
      return;
    }
    t = t.parentNode;
  }
});
