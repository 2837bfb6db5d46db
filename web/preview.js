// The preview of a converted pattern on a canvas, as the desktop program's confirmation page
// shows it: the stitching path in black, left-out pieces in red, a jump (DASH marker) bridged
// in cyan, a tie-off (DOT marker) in green, a green mark where stitching starts and a red one
// where it ends. Zoom and pan; the simulation draws the path up to a point of its order.

const DASH = 11000;
const DOT = 12000;
const MARKER_LIMIT = 9999;

export const PENS = {
  black: { colour: '#000000', text: 'stitched' },
  red: { colour: '#ff0000', text: 'left out' },
  cyan: { colour: '#00ffff', text: 'jump' },
  green: { colour: '#00ff00', text: 'tie-off' },
};

const isMarker = (x) => x > MARKER_LIMIT;

// The box of the real points of every polyline; null when there is none.
function bounds(plines) {
  let minx = Infinity, miny = Infinity, maxx = -Infinity, maxy = -Infinity;
  for (const xy of plines) {
    for (let i = 0; i < xy.length; i += 2) {
      if (isMarker(xy[i])) continue;
      minx = Math.min(minx, xy[i]); maxx = Math.max(maxx, xy[i]);
      miny = Math.min(miny, xy[i + 1]); maxy = Math.max(maxy, xy[i + 1]);
    }
  }
  return minx === Infinity ? null : { minx, miny, maxx, maxy };
}

// "5,600 points, size 120.5 x 80.2": the path's points and the size of its real points.
export function pathFacts(path) {
  const box = bounds([path]);
  const points = (path.length / 2).toLocaleString('en-US');
  if (!box) return `${points} points`;
  return `${points} points, size ${(box.maxx - box.minx).toFixed(1)} x ${(box.maxy - box.miny).toFixed(1)}`;
}

// One tick of the simulation: 1 to 5 more points, stopping at the first one at least 0.25
// away from the end of the drawn part.
export function advance(path, position) {
  const count = path.length / 2;
  let p = position;
  const last = () => {
    for (let i = p - 1; i >= 0; i--) if (!isMarker(path[2 * i])) return i;
    return -1;
  };
  for (let step = 0; step < 5 && p < count; step++) {
    const from = last();
    p++;
    const x = path[2 * (p - 1)], y = path[2 * (p - 1) + 1];
    if (from >= 0 && !isMarker(x) && Math.hypot(x - path[2 * from], y - path[2 * from + 1]) >= 0.25) break;
  }
  return p;
}

export class Preview {
  constructor(canvas, legend) {
    this.canvas = canvas;
    this.legend = legend;
    this.plines = [];
    this.shown = Infinity;  // points of the path drawn (the simulation's position)
    this.zoom = 1;
    this.panx = 0;
    this.pany = 0;
    this.listen();
    new ResizeObserver(() => this.draw()).observe(canvas);
  }

  show(plines) {
    this.plines = plines;
    this.shown = Infinity;
    this.fit();
  }

  fit() {
    this.zoom = 1;
    this.panx = 0;
    this.pany = 0;
    this.draw();
  }

  zoomBy(factor, cx, cy) {
    const rect = this.canvas.getBoundingClientRect();
    const x = cx ?? rect.width / 2, y = cy ?? rect.height / 2;
    const zoom = Math.min(Math.max(this.zoom * factor, 0.2), 500);
    const k = zoom / this.zoom;
    this.panx = x - (x - this.panx) * k;
    this.pany = y - (y - this.pany) * k;
    this.zoom = zoom;
    this.draw();
  }

  panBy(dx, dy) {
    this.panx += dx;
    this.pany += dy;
    this.draw();
  }

  listen() {
    const c = this.canvas;
    c.addEventListener('wheel', (e) => {
      e.preventDefault();
      const rect = c.getBoundingClientRect();
      this.zoomBy(e.deltaY < 0 ? 1.2 : 1 / 1.2, e.clientX - rect.left, e.clientY - rect.top);
    }, { passive: false });
    let drag = null;
    c.addEventListener('pointerdown', (e) => {
      drag = { x: e.clientX, y: e.clientY };
      c.setPointerCapture(e.pointerId);
    });
    c.addEventListener('pointermove', (e) => {
      if (!drag) return;
      this.panBy(e.clientX - drag.x, e.clientY - drag.y);
      drag = { x: e.clientX, y: e.clientY };
    });
    c.addEventListener('pointerup', () => { drag = null; });
    c.addEventListener('keydown', (e) => {
      const keys = {
        '+': () => this.zoomBy(1.25), '=': () => this.zoomBy(1.25), '-': () => this.zoomBy(0.8),
        '0': () => this.fit(), ArrowLeft: () => this.panBy(40, 0), ArrowRight: () => this.panBy(-40, 0),
        ArrowUp: () => this.panBy(0, 40), ArrowDown: () => this.panBy(0, -40),
      };
      if (keys[e.key]) {
        e.preventDefault();
        keys[e.key]();
      }
    });
  }

  draw() {
    const c = this.canvas;
    const ratio = window.devicePixelRatio || 1;
    const width = c.clientWidth, height = c.clientHeight;
    if (c.width !== Math.round(width * ratio) || c.height !== Math.round(height * ratio)) {
      c.width = Math.round(width * ratio);
      c.height = Math.round(height * ratio);
    }
    const g = c.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.fillStyle = '#fff';
    g.fillRect(0, 0, width, height);
    const used = new Set();
    const box = bounds(this.plines);
    if (box) {
      // The box with a 5% margin, fitted and centred, y pointing up; then zoom and pan.
      const w = Math.max(box.maxx - box.minx, 1e-9), h = Math.max(box.maxy - box.miny, 1e-9);
      const s = Math.min(width * 0.9 / w, height * 0.9 / h);
      const ox = (width - w * s) / 2, oy = (height - h * s) / 2;
      const X = (x) => (ox + (x - box.minx) * s) * this.zoom + this.panx;
      const Y = (y) => (height - oy - (y - box.miny) * s) * this.zoom + this.pany;
      const stroke = (pen, segments) => {
        if (!segments.length) return;
        used.add(pen);
        g.strokeStyle = PENS[pen].colour;
        g.lineWidth = 1;
        g.beginPath();
        for (const [x1, y1, x2, y2] of segments) {
          g.moveTo(X(x1), Y(y1));
          g.lineTo(X(x2), Y(y2));
        }
        g.stroke();
      };
      this.plines.forEach((xy, index) => {
        const limit = index === 0 ? Math.min(this.shown, xy.length / 2) : xy.length / 2;
        const lines = { black: [], cyan: [], green: [] };
        let prev = -1, bridge = null;
        for (let i = 0; i < limit; i++) {
          const x = xy[2 * i];
          if (isMarker(x)) {
            bridge = x === DOT ? 'green' : 'cyan';
            continue;
          }
          if (prev >= 0) {
            const segment = [xy[2 * prev], xy[2 * prev + 1], x, xy[2 * i + 1]];
            (index === 0 ? lines[bridge ?? 'black'] : (lines.red ??= [])).push(segment);
          }
          prev = i;
          bridge = null;
        }
        if (index === 0) {
          stroke('black', lines.black);
          stroke('cyan', lines.cyan);
          stroke('green', lines.green);
        } else {
          stroke('red', lines.red ?? []);
        }
      });
      // The marks: end first, a ring around the start's dot where the two meet.
      const path = this.plines[0];
      if (path && path.length) {
        const real = [];
        for (let i = 0; i < path.length / 2; i++) if (!isMarker(path[2 * i])) real.push(i);
        if (real.length) {
          const first = real[0], final = real[real.length - 1];
          const sx = X(path[2 * first]), sy = Y(path[2 * first + 1]), ex = X(path[2 * final]), ey = Y(path[2 * final + 1]);
          const ring = Math.hypot(sx - ex, sy - ey) < 6 ? 6 : 3;
          g.fillStyle = '#ff0000';
          g.beginPath(); g.arc(ex, ey, ring, 0, 2 * Math.PI); g.fill();
          g.fillStyle = '#00ff00';
          g.beginPath(); g.arc(sx, sy, 3, 0, 2 * Math.PI); g.fill();
        }
      }
    }
    this.legend.replaceChildren(...Object.keys(PENS).filter((pen) => used.has(pen)).map((pen) => {
      const li = document.createElement('li');
      li.style.setProperty('--pen', PENS[pen].colour);
      li.textContent = PENS[pen].text;
      return li;
    }));
    this.legend.hidden = used.size === 0;
  }
}
