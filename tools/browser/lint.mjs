// web-ext lint over the extension: every finding printed, a non-zero exit on
// any error (warnings and notices are reported, not failed).
// usage: node tools/browser/lint.mjs [EXTENSION-FOLDER, by default tools/build-ext firefox's build/ext/firefox]
import { execFile } from "node:child_process";
import { join } from "node:path";
import { kTop } from "./harness.mjs";

const folder = process.argv[2] ?? "build/ext/firefox";
const webExt = join(kTop, "node_modules", ".bin", "web-ext");
execFile(webExt, ["lint", "--source-dir", folder, "--output", "json", "--no-config-discovery"], { maxBuffer: 16 << 20 },
  (error, stdout, stderr) => {
    let result;
    try {
      result = JSON.parse(stdout);
    } catch (parseError) {
      console.error("web-ext lint gave no result:\n" + stderr + stdout);
      process.exit(2);
    }
    for (const kind of ["errors", "warnings", "notices"])
      for (const finding of result[kind])
        console.log(kind.slice(0, -1).toUpperCase() + " " + finding.code + ": " + finding.message +
          (finding.file ? " (" + finding.file + (finding.line ? ":" + finding.line : "") + ")" : ""));
    const { errors, warnings, notices } = result.summary;
    console.log("web-ext lint: " + errors + " error(s), " + warnings + " warning(s), " + notices + " notice(s)");
    process.exit(errors > 0 ? 1 : 0);
  });
