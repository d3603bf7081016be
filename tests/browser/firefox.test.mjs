// The real-browser cases in Firefox ESR (tests/browser/cases.mjs, hardening-cases.mjs).
import { RealBrowserCases } from "./cases.mjs";
import { HardeningCases } from "./hardening-cases.mjs";

RealBrowserCases("firefox");
HardeningCases("firefox");
