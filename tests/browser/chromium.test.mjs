// The real-browser cases in Chromium (tests/browser/cases.mjs, media-cases.mjs, hardening-cases.mjs).
import { RealBrowserCases } from "./cases.mjs";
import { MediaCases } from "./media-cases.mjs";
import { HardeningCases } from "./hardening-cases.mjs";

RealBrowserCases("chromium");
MediaCases("chromium");
HardeningCases("chromium");
