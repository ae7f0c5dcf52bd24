// A handle that resizes a region while the left button is held on it: the press remembers the
// pointer and the region's size, each move anywhere on the page reports how far the pointer
// has gone (rightwards for a column handle, upwards for a row handle, where the region lies
// below its handle), and the release anywhere ends the drag.
const BODY_CLASS = Object.freeze({ x: 'col-resizing', y: 'row-resizing' });

function pointerAt(event, axis) {
  return axis === 'x' ? event.clientX : event.clientY;
}

// `startSize()` measures the region when a drag starts; `resize(startSize + distance)` is called
// on every move; `done()`, if given, once the button is released.
export function wireDragResize(handle, { axis, startSize, resize, done = () => {} }) {
  let drag = null;
  const direction = axis === 'x' ? 1 : -1;

  handle.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    drag = { from: pointerAt(event, axis), size: startSize() };
    handle.classList.add('dragging');
    document.body.classList.add(BODY_CLASS[axis]);
  });
  document.addEventListener('mousemove', (event) => {
    if (!drag) return;
    resize(drag.size + direction * (pointerAt(event, axis) - drag.from));
  });
  document.addEventListener('mouseup', () => {
    if (!drag) return;
    drag = null;
    handle.classList.remove('dragging');
    document.body.classList.remove(BODY_CLASS[axis]);
    done();
  });
}
