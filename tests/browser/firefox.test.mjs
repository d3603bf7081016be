// The real-browser cases in Firefox ESR (tests/browser/cases.mjs, hardening-cases.mjs).

import { HardeningCases } from "./hardening-cases.mjs";

HardeningCases("firefox");
