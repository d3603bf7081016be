// The real-browser cases in Chromium (tests/browser/cases.mjs, hardening-cases.mjs).
import { RealBrowserCases } from "./cases.mjs";
import { HardeningCases } from "./hardening-cases.mjs";

RealBrowserCases("chromium");
HardeningCases("chromium");
