// Serves keldo's KELDO_auspice.json with Nextstrain's viewer (`auspice view --datasetDir`)
// and opens it in headless Chromium: the tree must be drawn with one tip per leaf of the
// dataset, and coloured by top-level haplogroup with the dataset's colour of a group.
//
//   node auspice_test.mjs --dataset DIR/KELDO_auspice.json --artifacts DIR [--name LABEL]
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Checks, launch, options, screenshotTo, watchErrors } from "./chromium.mjs";

const opts = options({ name: "auspice", artifacts: "test-artifacts" });
const checks = new Checks(opts.name);
const here = path.dirname(fileURLToPath(import.meta.url));

// What the dataset says: its leaves and the colour of each top-level group.
const dataset = JSON.parse(fs.readFileSync(opts.dataset, "utf8"));
const leaves = [];
for (const stack = [dataset.tree]; stack.length > 0;) {
  const node = stack.pop();
  if (node.children) stack.push(...node.children);
  else leaves.push(node);
}
const scale = dataset.meta.colorings.find((c) => c.key === "top_haplogroup").scale;
checks.figure("leaves", leaves.length);

// auspice view on a free port, the dataset alone in its folder. "KELDO_auspice.json" is
// served at the address /KELDO/auspice.
const folder = fs.mkdtempSync(path.join(fs.realpathSync("/tmp"), "keldo-auspice-"));
fs.copyFileSync(opts.dataset, path.join(folder, "KELDO_auspice.json"));
const server = spawn(process.execPath, [path.join(here, "serve_auspice.cjs"), folder],
  { env: { ...process.env, PORT: "0", HOST: "127.0.0.1" }, stdio: ["ignore", "pipe", "pipe"] });
const address = await new Promise((resolve, reject) => {
  let text = "";
  const timer = setTimeout(() => reject(new Error("auspice did not start: " + text)), 60000);
  const read = (chunk) => {
    text += chunk;
    const found = text.replace(/\x1b\[[0-9;]*m/g, "").match(/running at (http:\/\/\S+)/);
    if (found) { clearTimeout(timer); resolve(found[1]); }
  };
  server.stdout.on("data", read);
  server.stderr.on("data", read);
  server.on("exit", (code) => reject(new Error("auspice ended with status " + code + ": " + text)));
});

const browser = await launch({ offline: false, width: 1400, height: 1000 });
try {
  const page = await browser.newPage();
  // Auspice asks for the optional side files of a dataset (root sequence, tip frequencies,
  // measurements); their absence is not an error of the dataset.
  const errors = watchErrors(page, /Failed to load resource/);
  page.on("response", (response) => {
    if (response.status() >= 400 && !/type=(root-sequence|tip-frequencies|measurements)/.test(response.url()))
      errors.push(`${response.status()} for ${response.url()}`);
  });
  const started = Date.now();
  await page.goto(address + "/KELDO/auspice", { waitUntil: "load", timeout: 120000 });
  // Auspice draws one circle of class "tip" per leaf once the tree is laid out.
  await page.waitForFunction((n) => document.querySelectorAll("circle.tip").length >= n, { timeout: 180000, polling: 500 },
    leaves.length).catch(() => {});
  checks.figure("render_ms", Date.now() - started);
  const tips = await page.evaluate(() => document.querySelectorAll("circle.tip").length);
  checks.expect(tips === leaves.length, "Auspice draws every tip", `${tips} of ${leaves.length}`);

  // The tip of a sample of the commonest coloured group carries that group's colour.
  const counts = new Map();
  for (const leaf of leaves) {
    const group = leaf.node_attrs.top_haplogroup?.value;
    if (group) counts.set(group, (counts.get(group) || 0) + 1);
  }
  const [group] = [...counts.entries()].sort((a, b) => b[1] - a[1])[0] || [];
  if (checks.expect(group !== undefined, "the dataset has a haplogroup colouring")) {
    const expected = scale.find(([g]) => g === group)[1].toLowerCase();
    const sample = leaves.find((leaf) => leaf.node_attrs.top_haplogroup?.value === group).name;
    const stroke = await page.evaluate((name) => {
      const tip = [...document.querySelectorAll("circle.tip")].find((c) => c.__data__ && c.__data__.n && c.__data__.n.name === name);
      return tip ? tip.getAttribute("stroke") || getComputedStyle(tip).stroke : null;
    }, sample);
    checks.expect(normalise(stroke) === expected, `the tip of ${sample} has the colour of ${group}`, `${stroke} for ${expected}`);
    const legend = await page.evaluate(() => document.body.innerText);
    checks.expect(legend.includes("Top-level haplogroup"), "the colouring is named");
  }
  await page.screenshot({ path: screenshotTo(opts.artifacts, opts.name) });
  // Coloured by the clades' ages (keldo --ages) when the dataset has them.
  if (dataset.meta.colorings.some((c) => c.key === "age")) {
    await page.goto(address + "/KELDO/auspice?c=age", { waitUntil: "load", timeout: 120000 });
    await page.waitForFunction((n) => document.querySelectorAll("circle.tip").length >= n, { timeout: 180000, polling: 500 },
      leaves.length).catch(() => {});
    const legend = await page.evaluate(() => document.body.innerText);
    checks.expect(legend.includes("Clade age"), "Auspice colours by the clades' ages", legend.slice(0, 200));
  }
  checks.expect(errors.length === 0, "no errors in the page", errors.join(" | "));
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(folder, { recursive: true, force: true });
}
checks.finish();

// "#rrggbb" from "#RRGGBB" or "rgb(r, g, b)".
function normalise(colour) {
  if (!colour) return "";
  const rgb = colour.match(/rgb\((\d+),\s*(\d+),\s*(\d+)\)/);
  if (!rgb) return colour.toLowerCase();
  return "#" + rgb.slice(1, 4).map((v) => Number(v).toString(16).padStart(2, "0")).join("");
}
