// The real-browser cases in Chromium (tests/browser/cases.mjs).
import { RealBrowserCases } from "./cases.mjs";

RealBrowserCases("chromium");
