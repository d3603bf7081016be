// The real-browser cases in Chromium (tests/browser/cases.mjs).
import { RealBrowserCases } from "./cases.mjs";
import { MediaCases } from "./media-cases.mjs";

RealBrowserCases("chromium");
MediaCases("chromium");
