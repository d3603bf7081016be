// The real-browser cases in Firefox ESR (tests/browser/cases.mjs).
import { RealBrowserCases } from "./cases.mjs";

RealBrowserCases("firefox");
