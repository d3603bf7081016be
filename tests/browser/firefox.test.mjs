// The real-browser cases in Firefox ESR (tests/browser/cases.mjs).
import { RealBrowserCases } from "./cases.mjs";
import { MediaCases } from "./media-cases.mjs";

RealBrowserCases("firefox");
MediaCases("firefox");
