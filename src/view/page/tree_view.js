// keldo tree view: draws the tree of the JSON in #keldo-data as a rectangular phylogram on a
// canvas (x = mutation events from the root, y = leaves in tree order) and handles pan, zoom,
// collapsing, search and the details panel. No network, no libraries.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("keldo-data").textContent);
  const nodes = data.nodes;
  const count = nodes.length;
  const canvas = document.getElementById("tree");
  const ctx = canvas.getContext("2d");
  const detailsPanel = document.getElementById("details");

  const LABEL_MIN_ROW = 8;     // px per row below which leaf labels are not drawn
  const CLADE_LABEL_MIN_ROW = 3; // clade labels are few: they show from a smaller zoom on
  const DEFAULT_ROWS = 3000;   // clades are collapsed at start until the rows fit this
  const FONT = "11px sans-serif";

  // Structure: children, distance from the root, end of each subtree in pre-order, leaf counts.
  const children = Array.from({ length: count }, () => []);
  const depth = new Float64Array(count);
  const subtreeEnd = new Int32Array(count);
  const leafCount = new Int32Array(count);
  const deepest = new Float64Array(count);
  for (let i = 0; i < count; i++) {
    const p = nodes[i].p;
    if (p >= 0) { children[p].push(i); depth[i] = depth[p] + (nodes[i].l || 0); }
    subtreeEnd[i] = i + 1;
    deepest[i] = depth[i];
  }
  for (let i = count - 1; i >= 0; i--) {
    if (children[i].length === 0) leafCount[i] = 1;
    const p = nodes[i].p;
    if (p >= 0) {
      subtreeEnd[p] = Math.max(subtreeEnd[p], subtreeEnd[i]);
      leafCount[p] += leafCount[i];
      deepest[p] = Math.max(deepest[p], deepest[i]);
    }
  }
  const isLeaf = (i) => children[i].length === 0;
  const displayName = (i) => nodes[i].n || (nodes[i].h ? nodes[i].h : "node " + i);

  // Colours by top-level haplogroup, as the writer chose them, in the order of the names.
  const colourOf = new Map(Object.entries(data.colours || {}));
  const groups = [...colourOf.keys()].sort();
  const colour = (i) => colourOf.get(nodes[i].t) || "#444";

  const collapsed = new Uint8Array(count);
  const matched = new Uint8Array(count);
  const onPath = new Uint8Array(count);
  let matchList = [];
  let matchCursor = -1;
  let selected = -1;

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

  // View transform: screen = offset + tree coordinate * scale.
  const view = { sx: 1, sy: 1, ox: 0, oy: 0, width: 0, height: 0 };
  const sxOf = (i) => view.ox + depth[i] * view.sx;
  const syOf = (i) => view.oy + (row[i] + 0.5) * view.sy;

  function labelWidth() {
    ctx.font = FONT;
    let longest = "";
    for (let i = 0; i < count; i++) if (isLeaf(i) && displayName(i).length > longest.length) longest = displayName(i);
    return Math.min(300, ctx.measureText(longest).width + 12);
  }

  function fit() {
    const margin = 16;
    view.sy = Math.max(0.05, (view.height - 2 * margin) / Math.max(1, rows));
    view.sx = Math.max(0.01, (view.width - 2 * margin - labelWidth()) / Math.max(1, deepest[0]));
    view.ox = margin;
    view.oy = margin;
  }

  function resize() {
    const ratio = window.devicePixelRatio || 1;
    view.width = canvas.clientWidth;
    view.height = canvas.clientHeight;
    canvas.width = Math.round(view.width * ratio);
    canvas.height = Math.round(view.height * ratio);
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  }

  // Drawing. Only nodes whose vertical extent meets the window are drawn; lines of one colour
  // go into one path. `drawn` keeps the labelled leaves for hit tests and inspection.
  let drawn = [];
  function spanOf(i) {
    if (isLeaf(i) || collapsed[i]) return [syOf(i), syOf(i)];
    const c = children[i];
    return [syOf(c[0]), syOf(c[c.length - 1])];
  }
  function pathOf(paths, key) {
    if (!paths.has(key)) paths.set(key, new Path2D());
    return paths.get(key);
  }
  // The way from the parent's point to the node: part of the highlighted path to a match.
  function strokeStep(path, i) {
    const p = nodes[i].p;
    if (p < 0) return;
    path.moveTo(sxOf(p), syOf(p));
    path.lineTo(sxOf(p), syOf(i));
    path.lineTo(sxOf(i), syOf(i));
  }
  // A node's branch and its vertical line, or the triangle of a collapsed clade (outlined in
  // `paths`, filled from `fills`).
  function strokeBranches(paths, fills, i) {
    const path = pathOf(paths, colour(i));
    const x = sxOf(i), y = syOf(i);
    if (nodes[i].p >= 0) { path.moveTo(sxOf(nodes[i].p), y); path.lineTo(x, y); }
    if (collapsed[i]) {
      const half = Math.min(view.sy * 0.4, 12);
      for (const shape of [path, pathOf(fills, colour(i))]) {
        shape.moveTo(x, y);
        shape.lineTo(view.ox + deepest[i] * view.sx, y - half);
        shape.lineTo(view.ox + deepest[i] * view.sx, y + half);
        shape.closePath();
      }
    } else if (!isLeaf(i)) {
      const [top, bottom] = spanOf(i);
      path.moveTo(x, top);
      path.lineTo(x, bottom);
    }
  }
  function draw() {
    ctx.clearRect(0, 0, view.width, view.height);
    ctx.font = FONT;
    ctx.textBaseline = "middle";
    const plain = new Map();
    const filled = new Map();
    const emphasised = new Map();
    const labels = view.sy >= LABEL_MIN_ROW;
    drawn = [];
    for (const i of visible) {
      const [top, bottom] = spanOf(i);
      if (bottom < -20 || top > view.height + 20) continue;
      strokeBranches(plain, filled, i);
      if (onPath[i]) strokeStep(pathOf(emphasised, "#ff2d00"), i);
      const y = syOf(i);
      if (y < -20 || y > view.height + 20) continue;
      if (isLeaf(i) || collapsed[i]) {
        const tip = collapsed[i] ? view.ox + deepest[i] * view.sx : sxOf(i);
        if (labels) {
          const text = collapsed[i] ? displayName(i) + " (" + leafCount[i] + ")" : displayName(i);
          ctx.fillStyle = matched[i] || (collapsed[i] && onPath[i]) ? "#ff2d00" : i === selected ? "#000" : colour(i);
          ctx.fillText(text, tip + 4, y);
          drawn.push({ node: i, name: text, x: tip + 4, y: y, w: ctx.measureText(text).width });
        }
      } else if (nodes[i].h && view.sy >= CLADE_LABEL_MIN_ROW) {
        ctx.fillStyle = "#555";
        ctx.textAlign = "right";
        ctx.fillText(nodes[i].h, sxOf(i) - 3, y - 7);
        ctx.textAlign = "left";
      }
    }
    ctx.lineWidth = 1;
    for (const [key, path] of plain) { ctx.strokeStyle = key; ctx.stroke(path); }
    ctx.globalAlpha = 0.3;
    for (const [key, path] of filled) { ctx.fillStyle = key; ctx.fill(path); }
    ctx.globalAlpha = 1;
    ctx.lineWidth = 2.5;
    for (const [key, path] of emphasised) { ctx.strokeStyle = key; ctx.stroke(path); }
    if (selected >= 0 && !hiddenNode(selected)) {
      ctx.fillStyle = "#000";
      ctx.beginPath();
      ctx.arc(sxOf(selected), syOf(selected), 3.5, 0, 2 * Math.PI);
      ctx.fill();
    }
    drawScaleBar();
  }
  function drawScaleBar() {
    const target = 80 / view.sx;
    const step = Math.pow(10, Math.floor(Math.log10(target)));
    const events = [1, 2, 5, 10].map((f) => f * step).find((v) => v >= target * 0.5) || step;
    const x = 16, y = view.height - 14, w = events * view.sx;
    ctx.strokeStyle = "#222";
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    ctx.moveTo(x, y); ctx.lineTo(x + w, y);
    ctx.moveTo(x, y - 4); ctx.lineTo(x, y + 4);
    ctx.moveTo(x + w, y - 4); ctx.lineTo(x + w, y + 4);
    ctx.stroke();
    ctx.fillStyle = "#222";
    ctx.fillText(events + (events === 1 ? " event" : " events"), x + w + 6, y);
  }
  let pending = false;
  function requestDraw() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; draw(); });
  }

  function hiddenNode(i) {
    for (let p = nodes[i].p; p >= 0; p = nodes[p].p) if (collapsed[p]) return true;
    return false;
  }

  // Hit test: a drawn label, then the nearest inner node point, then the nearest horizontal
  // branch (a middle child's branch starts at its parent's point, so points come first).
  function nodeAt(x, y) {
    for (const d of drawn) if (x >= d.x - 2 && x <= d.x + d.w + 2 && Math.abs(y - d.y) <= 6) return { node: d.node, part: "label" };
    let point = null, pointDistance = 6, branch = null, branchDistance = 6;
    for (const i of visible) {
      const ny = syOf(i);
      if (Math.abs(y - ny) > 6) continue;
      const nx = sxOf(i);
      const distance = Math.hypot(x - nx, y - ny);
      if (!isLeaf(i) && distance <= pointDistance) { point = i; pointDistance = distance; }
      const start = nodes[i].p >= 0 ? sxOf(nodes[i].p) : nx;
      if (x >= start - 2 && x <= nx + 2 && Math.abs(y - ny) < branchDistance) { branch = i; branchDistance = Math.abs(y - ny); }
    }
    if (point !== null) return { node: point, part: "node" };
    return branch === null ? null : { node: branch, part: "branch" };
  }

  function click(x, y) {
    const hit = nodeAt(x, y);
    if (!hit) return;
    const i = hit.node;
    if (collapsed[i] || (hit.part === "node" && !isLeaf(i))) toggle(i);
    selected = i;
    showDetails(i);
    draw();
  }

  function toggle(i) {
    const anchor = syOf(i);
    collapsed[i] = collapsed[i] ? 0 : 1;
    layout();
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
  function showDetails(i) {
    const n = nodes[i];
    const d = n.d || {};
    detailsPanel.replaceChildren();
    const list = element("dl");
    if (n.s) {
      detailsPanel.appendChild(element("h2", n.n || "sample " + i));
      addEntry(list, "Haplogroup", d.h || n.h);
      addEntry(list, "Score", d.sc);
      addEntry(list, "Private mutations", d.pm);
      addEntry(list, "Missing ranges", d.mr);
    } else {
      detailsPanel.appendChild(element("h2", n.h ? "Clade " + n.h : i === 0 ? "Root" : "Inner node"));
      addEntry(list, "Samples below", leafCount[i]);
      if (collapsed[i]) addEntry(list, "State", "collapsed (click the node to expand)");
    }
    addEntry(list, "Events from the root", depth[i]);
    if (i > 0) {
      addEntry(list, "Mutations on the branch above", (n.l || 0) + "");
      addEntry(list, "Branch mutations", n.m || []);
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
          for (let p = i; p >= 0 && !onPath[p]; p = nodes[p].p) onPath[p] = 1;
        }
      }
    }
    document.getElementById("matches").textContent = query ? matchList.length + (matchList.length === 1 ? " match" : " matches") : "";
    draw();
  }
  function nextMatch() {
    if (matchList.length === 0) return;
    matchCursor = (matchCursor + 1) % matchList.length;
    const i = matchList[matchCursor];
    for (let p = nodes[i].p; p >= 0; p = nodes[p].p) collapsed[p] = 0;
    layout();
    if (view.sy < LABEL_MIN_ROW * 1.5) zoomAt(view.width / 2, syOf(i), (LABEL_MIN_ROW * 1.5) / view.sy);
    view.oy += view.height / 2 - syOf(i);
    selected = i;
    showDetails(i);
    draw();
  }

  function zoomAt(x, y, factor) {
    view.ox = x - (x - view.ox) * factor;
    view.oy = y - (y - view.oy) * factor;
    view.sx *= factor;
    view.sy *= factor;
  }

  // Input: drag pans, a press without movement clicks, the wheel zooms around the pointer.
  let drag = null;
  canvas.addEventListener("mousedown", (e) => {
    drag = { x: e.offsetX, y: e.offsetY, moved: false };
    canvas.classList.add("dragging");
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
    zoomAt(e.offsetX, e.offsetY, Math.exp(-e.deltaY * 0.0015));
    requestDraw();
  }, { passive: false });
  const button = (id, action) => document.getElementById(id).addEventListener("click", () => { moved = true; action(); draw(); });
  button("zoom-in", () => zoomAt(view.width / 2, view.height / 2, 1.5));
  button("zoom-out", () => zoomAt(view.width / 2, view.height / 2, 1 / 1.5));
  button("fit", fit);
  button("expand-all", () => { collapsed.fill(0); layout(); fit(); });
  button("next", nextMatch);
  const searchBox = document.getElementById("search");
  searchBox.addEventListener("input", () => search(searchBox.value));
  searchBox.addEventListener("keydown", (e) => { if (e.key === "Enter") nextMatch(); });
  // The window may still change size after the first frame: refit until the reader moves.
  let moved = false;
  window.addEventListener("resize", () => { resize(); if (!moved) fit(); draw(); });

  // Legend, shown only when haplogroups are known.
  const legend = document.getElementById("legend");
  for (const g of groups) {
    const item = element("span");
    const swatch = element("i");
    swatch.style.background = colourOf.get(g);
    item.append(swatch, g);
    legend.appendChild(item);
  }
  legend.hidden = groups.length === 0;

  document.getElementById("title").textContent = data.title || "keldo tree";
  collapseToFit(DEFAULT_ROWS);
  layout();
  resize();
  fit();
  draw();

  // For inspection and tests: what is on screen and where a node is drawn.
  window.keldoView = {
    drawnLeaves: () => drawn.map((d) => ({ node: d.node, name: d.name, x: d.x, y: d.y })),
    screenPosition: (i) => ({ x: sxOf(i), y: syOf(i), branchStart: nodes[i].p >= 0 ? sxOf(nodes[i].p) : sxOf(i) }),
    isCollapsed: (i) => collapsed[i] === 1,
    matches: () => matchList.slice(),
    rows: () => rows,
    nodes: nodes,
    redraw: draw,
    firstDrawMs: performance.now(),   // since navigation start: parsing, layout and first frame
  };
})();
