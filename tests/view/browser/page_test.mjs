// Works keldo's KELDO_tree.html as a reader would, in headless Chromium: search and Enter,
// Escape, zooming rows until names appear, a click on a branch and one on a node's dot (and on
// a dated clade's, which shows its age), the time axis of a page with ages, the arrow keys and
// a drag; checks the colours of the legend against the page's data. Keeps a
// screenshot of each state and prints the timings (first frame, frame times while panning).
//
//   node page_test.mjs --page DIR/KELDO_tree.html --search TEXT --artifacts DIR [--name LABEL] [--ages yes]
// (--ages yes: the page was written with keldo --ages, so a dated clade must show its age and
// the page must offer the time axis; without it the page offers none)
import path from "node:path";
import { Checks, launch, options, screenshotTo, watchErrors } from "./chromium.mjs";

const opts = options({ name: "page", artifacts: "test-artifacts", search: "", ages: "" });
const checks = new Checks(opts.name);
const shot = (state) => screenshotTo(opts.artifacts, `${opts.name}-${state}`);

const browser = await launch();
try {
  const page = await browser.newPage();
  const errors = watchErrors(page);
  const started = Date.now();
  await page.goto("file://" + path.resolve(opts.page), { waitUntil: "load", timeout: 120000 });
  await page.waitForFunction(() => window.keldoView !== undefined, { timeout: 120000 });
  checks.figure("load_ms", Date.now() - started);
  checks.figure("first_frame_ms", Math.round(await page.evaluate(() => keldoView.firstDrawMs)));
  checks.figure("rows_at_start", await page.evaluate(() => keldoView.rows()));

  // Pixels the tree canvas has drawn (not transparent).
  const drawnPixels = () =>
    page.evaluate(() => {
      const canvas = document.getElementById("tree");
      const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let k = 3; k < pixels.length; k += 4) if (pixels[k] !== 0) count++;
      return count;
    });
  const pixelsAtStart = await drawnPixels();
  checks.expect(pixelsAtStart > 2000, "the first view draws the tree", pixelsAtStart + " pixels");
  await checkColours(page);

  if (opts.search) await checkSearch(page, drawnPixels);
  await checkZoomRows(page);
  await checkBranchClick(page);
  await checkDotClick(page);
  if (opts.ages === "yes") await checkAgeClick(page);
  await checkTimeAxis(page, opts.ages === "yes");
  await checkKeysAndPanning(page);
  checks.expect(errors.length === 0, "no errors in the page", errors.join(" | "));
} finally {
  await browser.close();
}
checks.finish();

// Legend: only coloured groups, each in a colour of its own, in the order of the data.
async function checkColours(page) {
  const { legend, shown, groupsOfNodes } = await page.evaluate(() => ({
    legend: keldoView.legend(),
    shown: [...document.querySelectorAll("#legend span")].map((s) => s.textContent),
    groupsOfNodes: [...new Set(keldoView.nodes.map((n) => n.t).filter(Boolean))],
  }));
  const colours = legend.map(([, colour]) => colour.toLowerCase());
  checks.expect(new Set(colours).size === colours.length, "coloured groups have distinct colours", JSON.stringify(legend));
  checks.expect(JSON.stringify(shown) === JSON.stringify(legend.map(([group]) => group)), "the legend lists the coloured groups",
    shown.join(","));
  checks.expect(!shown.some((group) => group.includes("'")), "no joined inner clade in the legend", shown.join(","));
  const coloured = new Set(legend.map(([group]) => group));
  checks.expect(groupsOfNodes.every((g) => coloured.has(g) || g.includes("'") || !/^[A-Z]/.test(g)),
    "every plain top-level group of the nodes is coloured", groupsOfNodes.filter((g) => !coloured.has(g)).join(","));
  checks.figure("coloured_groups", shown.join(" "));
}

// Typing a name, then Enter: the first match is selected, its name and its parent's branch
// are on screen and readable, and the canvas stays drawn. Escape clears the search.
async function checkSearch(page, drawnPixels) {
  await page.click("#search");
  await page.keyboard.type(opts.search);
  const matches = await page.evaluate(() => keldoView.matches());
  checks.expect(matches.length >= 1, "the search finds " + opts.search);
  const started = Date.now();
  await page.keyboard.press("Enter");
  checks.figure("next_ms", Date.now() - started);
  const seen = await page.evaluate((i) => {
    const label = keldoView.drawnLeaves().find((l) => l.node === i);
    return { selected: keldoView.selected(), label, at: keldoView.screenPosition(i), scale: keldoView.scale(),
             details: document.getElementById("details").textContent };
  }, matches[0]);
  checks.expect(seen.selected === matches[0], "Enter selects the first match");
  const { scale } = seen;
  checks.expect(seen.label !== undefined, "the match's name is drawn");
  if (seen.label)
    checks.expect(seen.label.x >= 0 && seen.label.x + seen.label.w <= scale.width && seen.label.y > 0 && seen.label.y < scale.height,
      "the match's name is inside the window", JSON.stringify(seen.label));
  checks.expect(scale.rowHeight >= 12, "rows are readable after Enter", scale.rowHeight + " px");
  checks.expect(seen.at.branchStart >= 0 && seen.at.branchStart < seen.at.x + 1, "the parent's end of the branch is on screen",
    JSON.stringify(seen.at));
  checks.expect(seen.details.includes(opts.search.toUpperCase()) || seen.details.toLowerCase().includes(opts.search.toLowerCase()),
    "the details show the match", seen.details.slice(0, 80));
  const pixels = await drawnPixels();
  checks.expect(pixels > 1500, "the view after Enter is drawn", pixels + " pixels");
  await page.screenshot({ path: shot("found") });
  await page.keyboard.press("Escape");
  const cleared = await page.evaluate(() => ({ matches: keldoView.matches().length, box: document.getElementById("search").value }));
  checks.expect(cleared.matches === 0 && cleared.box === "", "Escape clears the search", JSON.stringify(cleared));
}

// From the whole tree with rows too short for names (shortened first on small trees), the
// Rows + button alone brings names while the events axis stays.
async function checkZoomRows(page) {
  await page.click("#fit");
  const named = () => page.evaluate(() => keldoView.drawnLeaves().length);
  for (let k = 0; k < 10 && (await named()) > 0; k++) await page.click("#zoom-out");
  checks.expect((await named()) === 0, "short rows show no names");
  const before = await page.evaluate(() => keldoView.scale());
  let presses = 0;
  while (presses < 40 && (await named()) === 0) {
    await page.click("#zoom-in");
    presses++;
  }
  const after = await page.evaluate(() => ({ scale: keldoView.scale(), names: keldoView.drawnLeaves().length }));
  checks.expect(after.names > 0, "names appear when rows grow", presses + " presses");
  checks.expect(after.scale.eventWidth === before.eventWidth, "rows zoom alone", JSON.stringify([before, after.scale]));
  checks.figure("row_presses_to_names", presses);
  await page.screenshot({ path: shot("names") });
}

// A shown node and where its branch and dot are on screen, chosen in the page.
async function pick(page, kind) {
  return page.evaluate((kind) => {
    const { width, height } = keldoView.scale();
    const nodes = keldoView.nodes;
    const inside = (x, y) => x > 20 && x < width - 20 && y > 20 && y < height - 40;
    for (let i = 1; i < nodes.length; i++) {
      if (!keldoView.isShown(i) || keldoView.isCollapsed(i)) continue;
      const at = keldoView.screenPosition(i);
      const inner = !keldoView.isLeaf(i);
      if (kind === "branch" && (nodes[i].m || []).length > 0 && at.x - at.branchStart > 30 && inside((at.x + at.branchStart) / 2, at.y))
        return { node: i, x: (at.x + at.branchStart) / 2, y: at.y, mutations: nodes[i].m };
      if (kind === "dot" && inner && inside(at.x, at.y)) return { node: i, x: at.x, y: at.y };
      if (kind === "dated" && inner && nodes[i].a && inside(at.x, at.y) && (keldoView.hitAt(at.x, at.y) || {}).node === i)
        return { node: i, x: at.x, y: at.y };
    }
    return null;
  }, kind);
}

async function clickCanvas(page, x, y) {
  const box = await (await page.$("#tree")).boundingBox();
  await page.mouse.click(box.x + x, box.y + y);
}

// Events are widened until some branch is long enough to aim at.
async function checkBranchClick(page) {
  let target = await pick(page, "branch");
  for (let k = 0; k < 6 && target === null; k++) {
    await page.click("#events-in");
    target = await pick(page, "branch");
  }
  if (!checks.expect(target !== null, "a branch with changes is on screen")) return;
  await clickCanvas(page, target.x, target.y);
  const details = await page.evaluate(() => document.getElementById("details").textContent);
  checks.expect(details.startsWith("Branch to"), "a click on a branch shows the branch", details.slice(0, 60));
  const missing = target.mutations.filter((m) => !details.includes(m));
  checks.expect(missing.length === 0, "the branch's changes are listed", missing.join(","));
  checks.expect(!(await page.evaluate((i) => keldoView.isCollapsed(i), target.node)), "a click on a branch collapses nothing");
  await page.screenshot({ path: shot("branch") });
}

async function checkDotClick(page) {
  const target = await pick(page, "dot");
  if (!checks.expect(target !== null, "an inner node's dot is on screen")) return;
  const { rows, hit } = await page.evaluate((t) => ({ rows: keldoView.rows(), hit: keldoView.hitAt(t.x, t.y) }), target);
  await clickCanvas(page, target.x, target.y);
  const after = await page.evaluate((i) => ({ collapsed: keldoView.isCollapsed(i), rows: keldoView.rows() }), target.node);
  checks.expect(after.collapsed && after.rows < rows, "a click on a node's dot collapses its clade",
    JSON.stringify({ target, hit, rowsBefore: rows, ...after }));
  await page.screenshot({ path: shot("collapsed") });
  const again = await page.evaluate((i) => keldoView.screenPosition(i), target.node);
  await clickCanvas(page, again.x, again.y);
  checks.expect(!(await page.evaluate((i) => keldoView.isCollapsed(i), target.node)), "a second click expands it");
}

// A dated clade's dot shows its age and interval among the details (keldo --ages).
async function checkAgeClick(page) {
  await page.click("#fit");
  let target = await pick(page, "dated");
  for (let k = 0; k < 12 && target === null; k++) {   // rows tall enough for dots
    await page.click("#zoom-in");
    target = await pick(page, "dated");
  }
  if (!checks.expect(target !== null, "a dated clade's dot is on screen")) return;
  await clickCanvas(page, target.x, target.y);
  const details = await page.evaluate(() => document.getElementById("details").textContent);
  checks.expect(/Age[\d.]+ thousand years \(95% interval [\d.]+ to [\d.]+\)/.test(details),
    "a dated clade's details show its age", details.slice(0, 160));
  await clickCanvas(page, target.x, target.y);  // expands it again
}

// The time axis switch: offered only with ages. Switched on, it draws an axis in thousand
// years before present whose ticks place the root at its age and the samples at 0 on the
// right; switched off, the events view comes back.
async function checkTimeAxis(page, withAges) {
  const box = await page.$("#time-axis");
  if (!withAges) {
    checks.expect(box === null, "a page without ages offers no time axis");
    return;
  }
  if (!checks.expect(box !== null, "a page with ages offers the time axis")) return;
  await page.click("#fit");
  const before = await page.evaluate(() => keldoView.screenPosition(0).x);
  const started = Date.now();
  await box.click();
  checks.figure("time_axis_ms", Date.now() - started);
  const seen = await page.evaluate(() => {
    // Shown samples with changes of their own (the root sequence, a leaf of no change below
    // the root, stays at the root).
    const leafX = [];
    keldoView.nodes.forEach((n, i) => { if (n.s && n.l > 0 && keldoView.isShown(i)) leafX.push(keldoView.screenPosition(i).x); });
    return { axis: keldoView.timeAxis(), root: keldoView.screenPosition(0), rootAge: keldoView.nodes[0].a, leafX };
  });
  const { axis } = seen;
  checks.expect(axis.on && axis.ticks.length >= 3, "the time axis is drawn with ticks", JSON.stringify(axis.ticks));
  const ka = axis.ticks.map((t) => t.ka);
  checks.expect(ka.includes(0) && ka.every((v, k) => k === 0 || v < ka[k - 1]) && Math.max(...ka) <= axis.rootAge / 1000,
    "its labels are thousand years, oldest on the left, down to 0", JSON.stringify(ka));
  if (checks.expect(axis.ticks.length >= 2 && Array.isArray(seen.rootAge), "the root is dated")) {
    // The x of an age, read off the axis's first and last ticks.
    const [a, b] = [axis.ticks[0], axis.ticks[axis.ticks.length - 1]];
    const xOfAge = (years) => a.x + ((years / 1000 - a.ka) * (b.x - a.x)) / (b.ka - a.ka);
    checks.expect(Math.abs(xOfAge(seen.rootAge[0]) - seen.root.x) < 1, "the root sits at its age on the axis",
      `root at ${seen.root.x.toFixed(1)} px, age ${seen.rootAge[0]} years at ${xOfAge(seen.rootAge[0]).toFixed(1)} px`);
    const present = xOfAge(0);
    checks.expect(seen.leafX.length > 0 && seen.leafX.every((x) => Math.abs(x - present) < 1), "the samples sit at the present",
      seen.leafX.length + " shown");
  }
  await page.click("#fit");
  const fitted = await page.evaluate(() => {
    let last = -Infinity;
    keldoView.nodes.forEach((n, i) => {
      if (keldoView.isShown(i) && (keldoView.isLeaf(i) || keldoView.isCollapsed(i))) last = Math.max(last, keldoView.screenPosition(i).y);
    });
    return { last, height: keldoView.scale().height };
  });
  checks.expect(fitted.last < fitted.height - 26, "Fit leaves the axis room below the last row", JSON.stringify(fitted));
  await page.screenshot({ path: shot("time-axis") });
  await box.click();
  const after = await page.evaluate(() => ({ on: keldoView.timeAxis().on, x: keldoView.screenPosition(0).x }));
  checks.expect(!after.on && Math.abs(after.x - before) < 1, "switched off, the events view comes back", JSON.stringify(after));
}

// Arrow keys move the view by a step; a drag pans, and the frames drawn meanwhile are timed.
async function checkKeysAndPanning(page) {
  await page.click("#fit");
  await page.focus("#tree");
  const y0 = await page.evaluate(() => keldoView.screenPosition(0).y);
  await page.keyboard.press("ArrowDown");
  const y1 = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(keldoView.screenPosition(0).y))));
  checks.expect(Math.abs(y0 - y1 - 60) < 0.5, "an arrow key pans", `${y0} -> ${y1}`);
  for (let k = 0; k < 6; k++) await page.click("#zoom-in");
  const box = await (await page.$("#tree")).boundingBox();
  const before = (await page.evaluate(() => keldoView.drawTimes())).length;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  for (let k = 1; k <= 40; k++) {
    await page.mouse.move(box.x + box.width / 2 - k * 4, box.y + box.height / 2 - k * 12);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
  }
  await page.mouse.up();
  const frames = (await page.evaluate(() => keldoView.drawTimes())).slice(before).sort((a, b) => a - b);
  checks.expect(frames.length >= 10, "a drag redraws the view", frames.length + " frames");
  if (frames.length > 0) {
    checks.figure("pan_frame_ms_median", frames[Math.floor(frames.length / 2)].toFixed(1));
    checks.figure("pan_frame_ms_max", frames[frames.length - 1].toFixed(1));
  }
  await page.screenshot({ path: shot("panned") });
}
