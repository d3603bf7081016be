// What a page may try, and pages open before the extension, in Chromium (tests/browser/hardening-cases.mjs).
import { HardeningCases } from "./hardening-cases.mjs";

HardeningCases("chromium");
