// keldo tree view: draws the tree of the JSON in #keldo-data as a rectangular phylogram on a
// canvas (x = mutation events from the root, y = leaves in tree order) and handles pan, the
// two zooms (rows and events), collapsing, search, the overview strip and the details panel;
// on a page with clade ages, a time axis that places dated clades by their age. No network,
// no libraries.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("keldo-data").textContent);
  const nodes = data.nodes;
  const count = nodes.length;
  const canvas = document.getElementById("tree");
  const ctx = canvas.getContext("2d");
  const overview = document.getElementById("overview");
  const detailsPanel = document.getElementById("details");

  const LABEL_MIN_ROW = 8;       // px per row from which leaf names are drawn
  const READABLE_ROW = 16;       // px per row a found sample is shown at
  const CLADE_LABEL_MIN_ROW = 3; // clade labels are few: they show from a smaller zoom on
  const DOT_MIN_ROW = 4;         // px per row from which inner nodes show a dot to click
  const DOT_HIT = 5;             // px around a dot that toggle its clade
  const BRANCH_HIT = 4;          // px above and below a branch that select it
  const DEFAULT_ROWS = 3000;     // clades are collapsed at start until the rows fit this
  const OVERVIEW_MIN_ROWS = 300; // the overview strip shows from this many rows on
  const FONT = "11px sans-serif";
  const MATCH = "#ff2d00";
  const UNCOLOURED = "#666666";

  // Structure: children, distance from the root, end of each subtree in pre-order, leaf counts.
  const children = Array.from({ length: count }, () => []);
  const parent = new Int32Array(count);
  const depth = new Float64Array(count);
  const subtreeEnd = new Int32Array(count);
  const leafCount = new Int32Array(count);
  const deepest = new Float64Array(count);
  for (let i = 0; i < count; i++) {
    const p = nodes[i].p;
    parent[i] = p;
    if (p >= 0) { children[p].push(i); depth[i] = depth[p] + (nodes[i].l || 0); }
    subtreeEnd[i] = i + 1;
    deepest[i] = depth[i];
  }
  for (let i = count - 1; i >= 0; i--) {
    if (children[i].length === 0) leafCount[i] = 1;
    const p = parent[i];
    if (p >= 0) {
      if (subtreeEnd[i] > subtreeEnd[p]) subtreeEnd[p] = subtreeEnd[i];
      leafCount[p] += leafCount[i];
      if (deepest[i] > deepest[p]) deepest[p] = deepest[i];
    }
  }
  const isLeaf = (i) => children[i].length === 0;
  const displayName = (i) => nodes[i].n || (nodes[i].h ? nodes[i].h : "node " + i);

  // Horizontal positions: mutation events from the root, or (time axis) thousand years after
  // the root's age, so that the present is on the right. `xs` and `tipXs` (the rightmost point
  // below each node) are the ones drawn.
  const dated = nodes.some((n) => Array.isArray(n.a));
  let timeAxis = false;
  let rootAge = 0;   // years; the time axis's left end
  let timeXs = null, timeTipXs = null;
  let xs = depth, tipXs = deepest;

  // Ages for the time axis, in years. A dated clade sits at its age, samples at the present;
  // an undated inner node between its parent and the oldest dated clade below it, as far
  // along as its branch is along the events from the parent down to its deepest leaf. A node
  // is never placed older than its parent (a clade's rho is a mean, and a subclade's can be
  // larger). The root sequence, a leaf without changes below the root, stays at the root.
  function layoutAges() {
    const ages = new Float64Array(count);
    const below = new Float64Array(count);   // the oldest dated age strictly below a node
    const belowNode = new Int32Array(count).fill(-1);
    for (let i = count - 1; i > 0; i--) {
      const p = parent[i];
      const own = Array.isArray(nodes[i].a) ? nodes[i].a[0] : below[i];
      if (own > below[p]) { below[p] = own; belowNode[p] = Array.isArray(nodes[i].a) ? i : belowNode[i]; }
    }
    rootAge = Array.isArray(nodes[0].a) ? nodes[0].a[0] : below[0];
    if (!Array.isArray(nodes[0].a) && belowNode[0] >= 0) {
      // Undated root: extended above the oldest dated clade at that clade's years per event.
      const d = belowNode[0];
      rootAge = below[0] * (1 + depth[d] / Math.max(1, deepest[d] - depth[d]));
    }
    ages[0] = rootAge;
    for (let i = 1; i < count; i++) {
      const p = parent[i], n = nodes[i];
      let age;
      if (Array.isArray(n.a)) age = n.a[0];
      else if (isLeaf(i)) age = p === 0 && !(n.l > 0) ? ages[p] : 0;
      else {
        const remaining = deepest[i] - depth[i], branch = depth[i] - depth[p];
        age = remaining + branch > 0 ? below[i] + (ages[p] - below[i]) * (remaining / (remaining + branch)) : ages[p];
      }
      ages[i] = Math.min(age, ages[p]);
    }
    timeXs = new Float64Array(count);
    timeTipXs = new Float64Array(count);
    for (let i = 0; i < count; i++) timeXs[i] = timeTipXs[i] = (rootAge - ages[i]) / 1000;
    for (let i = count - 1; i > 0; i--) if (timeTipXs[i] > timeTipXs[parent[i]]) timeTipXs[parent[i]] = timeTipXs[i];
  }
  function setTimeAxis(on) {
    if (on && !timeXs) layoutAges();
    timeAxis = on;
    xs = on ? timeXs : depth;
    tipXs = on ? timeTipXs : deepest;
    overviewImage = null;
  }

  // Colours by top-level haplogroup, as the writer chose them and in its (phylogenetic) order.
  const colourOf = new Map(Object.entries(data.colours || {}));
  const colour = (i) => colourOf.get(nodes[i].t) || UNCOLOURED;
  // How strongly a branch is drawn: a node may carry a support value "u" (0..1) for the
  // branch above it; weakly supported branches are drawn faint.
  const branchAlpha = (i) => (typeof nodes[i].u === "number" ? 0.2 + 0.8 * Math.max(0, Math.min(1, nodes[i].u)) : 1);

  const collapsed = new Uint8Array(count);
  const matched = new Uint8Array(count);
  const onPath = new Uint8Array(count);
  let matchList = [];
  let matchCursor = -1;
  let selected = -1;
  let selectedBranch = false;   // the selection was made on the node's branch: draw it bold

  // Layout of the visible rows: a leaf or a collapsed clade takes one row, an inner node sits
  // midway between its first and last child.
  let visible = new Int32Array(0);
  const row = new Float64Array(count);
  let rows = 0;
  function layout() {
    const list = [];
    rows = 0;
    for (let i = 0; i < count;) {
      list.push(i);
      if (isLeaf(i) || collapsed[i]) { row[i] = rows++; i = subtreeEnd[i]; } else i++;
    }
    visible = Int32Array.from(list);
    for (let k = visible.length - 1; k >= 0; k--) {
      const i = visible[k];
      if (!isLeaf(i) && !collapsed[i]) {
        const c = children[i];
        row[i] = (row[c[0]] + row[c[c.length - 1]]) / 2;
      }
    }
    overviewImage = null;
  }

  // Collapse the largest clades whose leaves fit in `size` until the rows fit `limit`.
  function collapseToFit(limit) {
    collapsed.fill(0);
    if (leafCount[0] <= limit) return;
    for (let size = 2; size < leafCount[0]; size *= 2) {
      let shown = 0;
      for (let i = 0; i < count;) {
        if (isLeaf(i) || leafCount[i] <= size) { shown++; i = subtreeEnd[i]; } else i++;
      }
      if (shown <= limit) {
        for (let i = 0; i < count;) {
          if (!isLeaf(i) && leafCount[i] <= size) { collapsed[i] = 1; i = subtreeEnd[i]; } else i++;
        }
        return;
      }
    }
  }

  // View transform: screen = offset + tree coordinate * scale, separately for x and y.
  const view = { sx: 1, sy: 1, ox: 0, oy: 0, width: 0, height: 0 };
  const sxOf = (i) => view.ox + xs[i] * view.sx;
  const syOf = (i) => view.oy + (row[i] + 0.5) * view.sy;
  const tipOf = (i) => (collapsed[i] ? view.ox + tipXs[i] * view.sx : sxOf(i));

  function textWidth(text) {
    ctx.font = FONT;
    return ctx.measureText(text).width;
  }
  let longestLabel = -1;
  function labelWidth() {
    if (longestLabel < 0) {
      let longest = "";
      for (let i = 0; i < count; i++) if (isLeaf(i) && displayName(i).length > longest.length) longest = displayName(i);
      longestLabel = Math.min(320, textWidth(longest) + 12);
    }
    return longestLabel;
  }

  const MARGIN = 16;
  function fitX() {
    view.sx = Math.max(0.01, (view.width - 2 * MARGIN - labelWidth()) / Math.max(1, tipXs[0]));
    view.ox = MARGIN;
  }
  const AXIS_ROOM = 26;   // px the time axis takes at the bottom
  function fit() {
    view.sy = Math.max(0.02, (view.height - 2 * MARGIN - (timeAxis ? AXIS_ROOM : 0)) / Math.max(1, rows));
    view.oy = MARGIN;
    fitX();
  }

  function sizeCanvas(element, ratio) {
    const width = element.clientWidth, height = element.clientHeight;
    element.width = Math.round(width * ratio);
    element.height = Math.round(height * ratio);
    const context = element.getContext("2d");
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    return [width, height];
  }
  function resize() {
    const ratio = window.devicePixelRatio || 1;
    overview.hidden = rows < OVERVIEW_MIN_ROWS;
    [view.width, view.height] = sizeCanvas(canvas, ratio);
    if (!overview.hidden) sizeCanvas(overview, ratio);
    overviewImage = null;
  }

  // Drawing. Only nodes whose vertical extent meets the window are drawn; lines of one colour
  // and strength go into one path. `drawn` keeps the labelled rows for hit tests and tests.
  let drawn = [];
  const drawTimes = [];
  function spanOf(i) {
    if (isLeaf(i) || collapsed[i]) return [syOf(i), syOf(i)];
    const c = children[i];
    return [syOf(c[0]), syOf(c[c.length - 1])];
  }
  function pathOf(paths, key) {
    let path = paths.get(key);
    if (!path) { path = new Path2D(); paths.set(key, path); }
    return path;
  }
  // The way from the parent's point to the node: part of the highlighted path to a match.
  function strokeStep(path, i) {
    const p = parent[i];
    if (p < 0) return;
    path.moveTo(sxOf(p), syOf(p));
    path.lineTo(sxOf(p), syOf(i));
    path.lineTo(sxOf(i), syOf(i));
  }
  // A node's branch (in its colour and strength), its vertical line, or the triangle of a
  // collapsed clade (outlined in `paths`, filled from `fills`).
  function strokeBranches(paths, fills, i) {
    const x = sxOf(i), y = syOf(i);
    if (parent[i] >= 0) {
      const branch = pathOf(paths, colour(i) + "|" + branchAlpha(i).toFixed(1));
      branch.moveTo(sxOf(parent[i]), y);
      branch.lineTo(x, y);
    }
    const path = pathOf(paths, colour(i) + "|1.0");
    if (collapsed[i]) {
      const half = Math.min(view.sy * 0.4, 12);
      for (const shape of [path, pathOf(fills, colour(i))]) {
        shape.moveTo(x, y);
        shape.lineTo(tipOf(i), y - half);
        shape.lineTo(tipOf(i), y + half);
        shape.closePath();
      }
    } else if (!isLeaf(i)) {
      const [top, bottom] = spanOf(i);
      path.moveTo(x, top);
      path.lineTo(x, bottom);
    }
  }
  function addDot(dots, i) {
    const path = pathOf(dots, colour(i));
    path.moveTo(sxOf(i) + 3, syOf(i));
    path.arc(sxOf(i), syOf(i), 3, 0, 2 * Math.PI);
  }
  function drawLeafLabel(i, y) {
    const text = collapsed[i] ? displayName(i) + " (" + leafCount[i] + ")" : displayName(i);
    const x = tipOf(i) + 4;
    ctx.fillStyle = matched[i] || (collapsed[i] && onPath[i]) ? MATCH : i === selected ? "#000" : colour(i);
    ctx.font = i === selected ? "bold " + FONT : FONT;
    ctx.fillText(text, x, y);
    drawn.push({ node: i, name: text, x: x, y: y, w: ctx.measureText(text).width });
    ctx.font = FONT;
  }
  // A clade's label sits above its node, ending at the node, but never past the left edge.
  function drawCladeLabel(i, y) {
    const text = nodes[i].h;
    const right = Math.max(sxOf(i) - 3, ctx.measureText(text).width + 3);
    ctx.fillStyle = "#555";
    ctx.textAlign = "right";
    ctx.fillText(text, right, y - 7);
    ctx.textAlign = "left";
  }
  function draw() {
    const start = performance.now();
    ctx.clearRect(0, 0, view.width, view.height);
    ctx.font = FONT;
    ctx.textBaseline = "middle";
    const plain = new Map(), filled = new Map(), emphasised = new Map(), dots = new Map();
    const labels = view.sy >= LABEL_MIN_ROW;
    const withDots = view.sy >= DOT_MIN_ROW;
    drawn = [];
    for (const i of visible) {
      const [top, bottom] = spanOf(i);
      if (bottom < -20 || top > view.height + 20) continue;
      strokeBranches(plain, filled, i);
      if (onPath[i]) strokeStep(pathOf(emphasised, MATCH), i);
      const y = syOf(i);
      if (y < -20 || y > view.height + 20) continue;
      if (withDots && !isLeaf(i)) addDot(dots, i);
      if (isLeaf(i) || collapsed[i]) {
        if (labels) drawLeafLabel(i, y);
      } else if (nodes[i].h && view.sy >= CLADE_LABEL_MIN_ROW) {
        drawCladeLabel(i, y);
      }
    }
    ctx.lineWidth = 1;
    for (const [key, path] of plain) {
      const [stroke, alpha] = key.split("|");
      ctx.globalAlpha = Number(alpha);
      ctx.strokeStyle = stroke;
      ctx.stroke(path);
    }
    ctx.globalAlpha = 0.3;
    for (const [key, path] of filled) { ctx.fillStyle = key; ctx.fill(path); }
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#fff";
    for (const [key, path] of dots) { ctx.strokeStyle = key; ctx.fill(path); ctx.stroke(path); }
    ctx.lineWidth = 2.5;
    for (const [key, path] of emphasised) { ctx.strokeStyle = key; ctx.stroke(path); }
    if (selected >= 0 && !hiddenNode(selected)) {
      if (selectedBranch && parent[selected] >= 0) {
        ctx.strokeStyle = "#000";
        ctx.lineWidth = 3;
        ctx.beginPath();
        ctx.moveTo(sxOf(parent[selected]), syOf(selected));
        ctx.lineTo(sxOf(selected), syOf(selected));
        ctx.stroke();
      }
      ctx.fillStyle = "#000";
      ctx.beginPath();
      ctx.arc(sxOf(selected), syOf(selected), 3.5, 0, 2 * Math.PI);
      ctx.fill();
    }
    if (timeAxis) drawTimeAxis(); else drawScaleBar();
    drawOverview();
    drawTimes.push(performance.now() - start);
    if (drawTimes.length > 500) drawTimes.shift();
  }
  function drawScaleBar() {
    const target = 80 / view.sx;
    const step = Math.pow(10, Math.floor(Math.log10(target)));
    const events = [1, 2, 5, 10].map((f) => f * step).find((v) => v >= target * 0.5) || step;
    const x = 16, y = view.height - 14, w = events * view.sx;
    ctx.fillStyle = "rgba(255,255,255,0.8)";
    ctx.fillRect(x - 4, y - 9, w + 90, 18);
    ctx.strokeStyle = "#222";
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    ctx.moveTo(x, y); ctx.lineTo(x + w, y);
    ctx.moveTo(x, y - 4); ctx.lineTo(x, y + 4);
    ctx.moveTo(x + w, y - 4); ctx.lineTo(x + w, y + 4);
    ctx.stroke();
    ctx.fillStyle = "#222";
    ctx.fillText(+events.toPrecision(3) + (events === 1 ? " event" : " events"), x + w + 6, y);
  }

  // The time axis along the bottom: ticks in thousand years before present at a round step,
  // about every 90 px, with faint lines up through the tree. `axisTicks` keeps them for tests.
  let axisTicks = [];
  function drawTimeAxis() {
    const target = 90 / view.sx;   // thousand years between ticks
    const power = Math.pow(10, Math.floor(Math.log10(target)));
    const step = [1, 2, 5, 10].map((f) => f * power).find((v) => v >= target) || power;
    const xOf = (ka) => view.ox + (rootAge / 1000 - ka) * view.sx;
    const y = view.height - AXIS_ROOM + 6;
    const oldest = Math.floor((rootAge / 1000 - (0 - view.ox) / view.sx) / step) * step;
    axisTicks = [];
    for (let ka = Math.max(0, oldest); ka >= 0 && xOf(ka) <= view.width; ka -= step) {
      if (xOf(ka) >= 0) axisTicks.push({ ka: +ka.toPrecision(6), x: xOf(ka) });
      if (axisTicks.length > 200) break;
    }
    ctx.fillStyle = "rgba(255,255,255,0.85)";
    ctx.fillRect(0, y - 6, view.width, 26);
    ctx.strokeStyle = "rgba(0,0,0,0.08)";
    ctx.lineWidth = 1;
    ctx.beginPath();
    for (const t of axisTicks) { ctx.moveTo(t.x, 0); ctx.lineTo(t.x, y - 6); }
    ctx.stroke();
    ctx.strokeStyle = "#222";
    ctx.beginPath();
    ctx.moveTo(0, y); ctx.lineTo(view.width, y);
    for (const t of axisTicks) { ctx.moveTo(t.x, y); ctx.lineTo(t.x, y + 4); }
    ctx.stroke();
    ctx.fillStyle = "#222";
    ctx.textAlign = "center";
    for (const t of axisTicks) ctx.fillText(String(t.ka), t.x, y + 11);
    ctx.textAlign = "left";
    const caption = "thousand years ago";
    ctx.fillStyle = "rgba(255,255,255,0.85)";
    ctx.fillRect(4, y - 22, textWidth(caption) + 8, 14);
    ctx.fillStyle = "#222";
    ctx.fillText(caption, 8, y - 15);
  }

  // The overview strip: the whole tree (as it is collapsed now) squeezed to the strip, drawn
  // once per layout into an image, with search matches marked and the window's part framed.
  let overviewImage = null;
  function renderOverview(width, height) {
    const image = document.createElement("canvas");
    const ratio = window.devicePixelRatio || 1;
    image.width = Math.round(width * ratio);
    image.height = Math.round(height * ratio);
    const g = image.getContext("2d");
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    const scaleX = (width - 10) / Math.max(1, tipXs[0]), scaleY = height / Math.max(1, rows);
    const paths = new Map();
    for (const i of visible) {
      if (!isLeaf(i) && !collapsed[i]) continue;
      const y = (row[i] + 0.5) * scaleY;
      const path = pathOf(paths, colour(i));
      path.moveTo(2 + (parent[i] >= 0 ? xs[parent[i]] : 0) * scaleX, y);
      path.lineTo(2 + tipXs[i] * scaleX, y);
    }
    g.lineWidth = Math.min(2, Math.max(0.5, scaleY));
    for (const [key, path] of paths) { g.strokeStyle = key; g.stroke(path); }
    g.fillStyle = MATCH;
    for (const i of matchList) if (!hiddenNode(i)) g.fillRect(width - 8, (row[i] + 0.5) * scaleY - 1, 8, 2);
    return image;
  }
  function drawOverview() {
    if (overview.hidden) return;
    const width = overview.clientWidth, height = overview.clientHeight;
    const g = overview.getContext("2d");
    if (!overviewImage) overviewImage = renderOverview(width, height);
    g.clearRect(0, 0, width, height);
    g.drawImage(overviewImage, 0, 0, width, height);
    const scaleY = height / Math.max(1, rows);
    const top = ((0 - view.oy) / view.sy) * scaleY, bottom = ((view.height - view.oy) / view.sy) * scaleY;
    g.strokeStyle = "#000";
    g.lineWidth = 1.5;
    g.fillStyle = "rgba(0,0,0,0.08)";
    const y = Math.max(0, top), h = Math.max(3, Math.min(height, bottom) - y);
    g.fillRect(0, y, width, h);
    g.strokeRect(0.75, y, width - 1.5, h);
  }
  // Centres the main view on the row at `y` of the strip.
  function moveToOverview(y) {
    const rowAt = (y / overview.clientHeight) * rows;
    view.oy = view.height / 2 - rowAt * view.sy;
    moved = true;
    requestDraw();
  }

  let pending = false;
  function requestDraw() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; draw(); });
  }

  function hiddenNode(i) {
    for (let p = parent[i]; p >= 0; p = parent[p]) if (collapsed[p]) return true;
    return false;
  }

  // Hit test, with areas that do not overlap: a drawn name; a branch less DOT_HIT px at each
  // end that has a dot; a node's dot. A branch shorter than two dots is reached by its dot
  // (whose details list the branch's changes too) or by widening the events.
  function nodeAt(x, y) {
    for (const d of drawn) if (x >= d.x - 2 && x <= d.x + d.w + 2 && Math.abs(y - d.y) <= 6) return { node: d.node, part: "label" };
    const withDots = view.sy >= DOT_MIN_ROW;
    let dot = null, dotDistance = DOT_HIT, branch = null, branchDistance = BRANCH_HIT;
    for (const i of visible) {
      const ny = syOf(i);
      const dy = Math.abs(y - ny);
      if (dy > DOT_HIT) continue;
      const nx = sxOf(i);
      if (parent[i] >= 0) {
        const start = sxOf(parent[i]);
        const end = collapsed[i] ? tipOf(i) : nx;
        const trim = withDots ? DOT_HIT : 0;
        const from = start + trim, to = isLeaf(i) ? end : nx - trim;
        if (x > from && x < to && dy <= branchDistance) { branch = i; branchDistance = dy; }
      }
      if (withDots && !isLeaf(i)) {
        const distance = Math.hypot(x - nx, dy);
        // On a tie (a clade starting with an empty branch) the outer clade wins.
        if (distance < dotDistance || (dot === null && distance <= DOT_HIT)) { dot = i; dotDistance = distance; }
      }
    }
    if (branch !== null) return { node: branch, part: "branch" };
    return dot === null ? null : { node: dot, part: "node" };
  }

  function click(x, y) {
    const hit = nodeAt(x, y);
    if (!hit) return;
    const i = hit.node;
    if (hit.part === "node" || (hit.part === "label" && collapsed[i])) toggle(i);
    selected = i;
    selectedBranch = hit.part === "branch";
    showDetails(i, hit.part);
    draw();
  }

  function toggle(i) {
    const anchor = syOf(i);
    collapsed[i] = collapsed[i] ? 0 : 1;
    layout();
    resize();
    view.oy += anchor - syOf(i);   // keep the clicked node where it was
  }

  // Details panel, built with text nodes only.
  function element(tag, text) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function addEntry(list, term, value) {
    if (value === undefined || value === null || value === "" || (Array.isArray(value) && value.length === 0)) return;
    list.appendChild(element("dt", term));
    const dd = element("dd");
    if (Array.isArray(value)) {
      const ul = element("ul");
      value.forEach((v) => ul.appendChild(element("li", v)));
      dd.appendChild(ul);
    } else dd.textContent = String(value);
    list.appendChild(dd);
  }
  const thousands = (years) => (years / 1000).toFixed(1);
  const ageText = (a) => thousands(a[0]) + " thousand years (95% interval " + thousands(a[1]) + " to " + thousands(a[2]) + ")";
  function showDetails(i, part) {
    const n = nodes[i];
    const d = n.d || {};
    detailsPanel.replaceChildren();
    const list = element("dl");
    if (part === "branch") detailsPanel.appendChild(element("h2", "Branch to " + (n.s ? n.n : n.h ? "clade " + n.h : "node " + i)));
    else if (n.s) detailsPanel.appendChild(element("h2", n.n || "sample " + i));
    else detailsPanel.appendChild(element("h2", n.h ? "Clade " + n.h : i === 0 ? "Root" : "Inner node"));
    if (n.s) {
      addEntry(list, "Haplogroup", d.h || n.h);
      addEntry(list, "Score", d.sc);
      addEntry(list, "Private mutations", d.pm);
      addEntry(list, "Missing ranges", d.mr);
    } else {
      addEntry(list, "Samples below", leafCount[i]);
      addEntry(list, "State", collapsed[i] ? "collapsed (click its dot to expand)" : "");
      // A dated clade carries "a": [age, low, high] in years (the run's --ages).
      if (Array.isArray(n.a)) addEntry(list, "Age", ageText(n.a));
    }
    addEntry(list, "Events from the root", depth[i]);
    if (i > 0) {
      addEntry(list, "Mutations on the branch above", (n.l || 0) + "");
      addEntry(list, "Branch mutations", n.m || []);
      if (typeof n.u === "number") addEntry(list, "Branch support", n.u);
    }
    detailsPanel.appendChild(list);
  }

  // Search: samples whose name contains the text or whose haplogroup starts with it.
  function search(text) {
    const query = text.trim().toLowerCase();
    matched.fill(0);
    onPath.fill(0);
    matchList = [];
    matchCursor = -1;
    if (query) {
      for (let i = 0; i < count; i++) {
        const n = nodes[i];
        if (!n.s) continue;
        const group = ((n.d && n.d.h) || n.h || "").toLowerCase();
        if ((n.n || "").toLowerCase().includes(query) || (group && group.startsWith(query))) {
          matched[i] = 1;
          matchList.push(i);
          for (let p = i; p >= 0 && !onPath[p]; p = parent[p]) onPath[p] = 1;
        }
      }
    }
    document.getElementById("matches").textContent = query ? matchList.length + (matchList.length === 1 ? " match" : " matches") : "";
    overviewImage = null;
    draw();
  }
  // Shows a node with its name and the branch from its parent readable: rows at least
  // READABLE_ROW tall, the branch at least 30 px but short enough for the name to fit beside
  // it, the node centred vertically.
  function focusOn(i) {
    let opened = false;
    for (let p = parent[i]; p >= 0; p = parent[p]) if (collapsed[p]) { collapsed[p] = 0; opened = true; }
    if (opened) { layout(); resize(); }
    view.sy = Math.max(view.sy, READABLE_ROW);
    const p = parent[i];
    const branch = p >= 0 ? xs[i] - xs[p] : 0;
    const name = textWidth(displayName(i)) + 12;
    const room = Math.max(60, view.width - name - 40);
    if (branch > 0) view.sx = Math.min(Math.max(view.sx, 30 / branch), room / branch);
    const x = Math.min(view.width - name - 10, Math.max(view.width / 2, 30 + branch * view.sx));
    view.ox = x - xs[i] * view.sx;
    view.oy = view.height / 2 - (row[i] + 0.5) * view.sy;
    moved = true;
    selected = i;
    selectedBranch = false;
    showDetails(i, "node");
    draw();
  }
  function nextMatch() {
    if (matchList.length === 0) return;
    matchCursor = (matchCursor + 1) % matchList.length;
    focusOn(matchList[matchCursor]);
  }

  // Zooms one axis around a point of the window, keeping that point where it is.
  function zoomRows(y, factor) {
    const sy = Math.min(200, Math.max(0.01, view.sy * factor));
    view.oy = y - (y - view.oy) * (sy / view.sy);
    view.sy = sy;
  }
  function zoomEvents(x, factor) {
    const sx = Math.min(5000, Math.max(0.001, view.sx * factor));
    view.ox = x - (x - view.ox) * (sx / view.sx);
    view.sx = sx;
  }

  // Input: drag pans, a press without movement clicks, the wheel zooms rows around the
  // pointer and shift + wheel zooms events.
  let drag = null;
  let moved = false;   // the reader has moved the view: a resize no longer refits it
  canvas.addEventListener("mousedown", (e) => {
    drag = { x: e.offsetX, y: e.offsetY, moved: false };
    canvas.classList.add("dragging");
    canvas.focus({ preventScroll: true });
  });
  canvas.addEventListener("mousemove", (e) => {
    if (!drag) return;
    const dx = e.offsetX - drag.x, dy = e.offsetY - drag.y;
    if (!drag.moved && Math.abs(dx) + Math.abs(dy) < 4) return;
    drag.moved = moved = true;
    view.ox += dx; view.oy += dy;
    drag.x = e.offsetX; drag.y = e.offsetY;
    requestDraw();
  });
  window.addEventListener("mouseup", () => canvas.classList.remove("dragging"));
  canvas.addEventListener("mouseup", (e) => {
    if (drag && !drag.moved) click(e.offsetX, e.offsetY);
    drag = null;
  });
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    moved = true;
    const delta = e.deltaY || e.deltaX;   // shift turns the wheel sideways in some browsers
    const factor = Math.exp(-delta * 0.0015);
    if (e.shiftKey) zoomEvents(e.offsetX, factor); else zoomRows(e.offsetY, factor);
    requestDraw();
  }, { passive: false });
  let overviewDrag = false;
  overview.addEventListener("mousedown", (e) => { overviewDrag = true; moveToOverview(e.offsetY); });
  overview.addEventListener("mousemove", (e) => { if (overviewDrag) moveToOverview(e.offsetY); });
  window.addEventListener("mouseup", () => { overviewDrag = false; });

  const ZOOM_STEP = 1.5;
  const centreX = () => view.width / 2, centreY = () => view.height / 2;
  const actions = {
    rowsIn: () => zoomRows(centreY(), ZOOM_STEP),
    rowsOut: () => zoomRows(centreY(), 1 / ZOOM_STEP),
    eventsIn: () => zoomEvents(centreX(), ZOOM_STEP),
    eventsOut: () => zoomEvents(centreX(), 1 / ZOOM_STEP),
    fit: () => { fit(); },
    expandAll: () => { collapsed.fill(0); layout(); resize(); fit(); },
    timeAxis: () => { setTimeAxis(!timeAxis); timeBox.checked = timeAxis; fitX(); },
  };
  // The time axis's switch, offered only on pages whose clades carry ages.
  const timeBox = element("input");
  if (dated) {
    timeBox.type = "checkbox";
    timeBox.id = "time-axis";
    const label = element("label", " Time axis");
    label.className = "group";
    label.title = "Place dated clades by their age, the present on the right (key t)";
    label.prepend(timeBox);
    document.querySelector("header .tools").prepend(label);
    timeBox.addEventListener("change", () => { moved = true; setTimeAxis(timeBox.checked); fitX(); draw(); });
  }
  const button = (id, action) => document.getElementById(id).addEventListener("click", () => { moved = true; action(); draw(); });
  button("zoom-in", actions.rowsIn);
  button("zoom-out", actions.rowsOut);
  button("events-in", actions.eventsIn);
  button("events-out", actions.eventsOut);
  button("fit", actions.fit);
  button("expand-all", actions.expandAll);
  document.getElementById("next").addEventListener("click", nextMatch);
  const searchBox = document.getElementById("search");
  function clearSearch() {
    searchBox.value = "";
    search("");
  }
  searchBox.addEventListener("input", () => search(searchBox.value));
  searchBox.addEventListener("keydown", (e) => {
    if (e.key === "Enter") nextMatch();
    else if (e.key === "Escape") { e.preventDefault(); clearSearch(); }
  });
  // Keys outside the search box: arrows pan (a screenful with shift), + and - zoom rows,
  // > and < zoom events, 0 fits, Escape clears the search; t switches the time axis (with ages).
  const keys = {
    ArrowLeft: (big) => { view.ox += big ? view.width * 0.8 : 60; },
    ArrowRight: (big) => { view.ox -= big ? view.width * 0.8 : 60; },
    ArrowUp: (big) => { view.oy += big ? view.height * 0.8 : 60; },
    ArrowDown: (big) => { view.oy -= big ? view.height * 0.8 : 60; },
    "+": actions.rowsIn, "=": actions.rowsIn, "-": actions.rowsOut, "_": actions.rowsOut,
    ">": actions.eventsIn, ".": actions.eventsIn, "<": actions.eventsOut, ",": actions.eventsOut,
    "0": actions.fit,
    Escape: clearSearch,
  };
  if (dated) keys.t = actions.timeAxis;
  window.addEventListener("keydown", (e) => {
    if (e.target === searchBox || e.ctrlKey || e.metaKey || e.altKey || !(e.key in keys)) return;
    e.preventDefault();
    moved = true;
    keys[e.key](e.shiftKey);
    requestDraw();
  });
  // The window may still change size after the first frame: refit until the reader moves.
  window.addEventListener("resize", () => { resize(); if (!moved) fit(); draw(); });

  // Legend: the coloured groups only, in the writer's order.
  const legend = document.getElementById("legend");
  for (const [group, value] of colourOf) {
    const item = element("span");
    const swatch = element("i");
    swatch.style.background = value;
    item.append(swatch, group);
    legend.appendChild(item);
  }
  legend.hidden = colourOf.size === 0;

  document.getElementById("title").textContent = data.title || "keldo tree";
  collapseToFit(DEFAULT_ROWS);
  layout();
  resize();
  fit();
  draw();

  // For inspection and tests: what is on screen and where a node is drawn.
  window.keldoView = {
    drawnLeaves: () => drawn.map((d) => ({ node: d.node, name: d.name, x: d.x, y: d.y, w: d.w })),
    screenPosition: (i) => ({ x: sxOf(i), y: syOf(i), branchStart: parent[i] >= 0 ? sxOf(parent[i]) : sxOf(i) }),
    isCollapsed: (i) => collapsed[i] === 1,
    isLeaf: isLeaf,
    hitAt: nodeAt,
    isShown: (i) => !hiddenNode(i),
    matches: () => matchList.slice(),
    selected: () => selected,
    rows: () => rows,
    scale: () => ({ rowHeight: view.sy, eventWidth: view.sx, width: view.width, height: view.height }),
    legend: () => [...colourOf.entries()],
    timeAxis: () => ({ on: timeAxis, rootAge: rootAge, ticks: axisTicks.map((t) => ({ ka: t.ka, x: t.x })) }),
    drawTimes: () => drawTimes.slice(),
    nodes: nodes,
    redraw: draw,
    firstDrawMs: performance.now(),   // since navigation start: parsing, layout and first frame
  };
})();
