// The downloads' cases in Firefox ESR (tests/browser/capture-cases.mjs).
import { CaptureCases } from "./capture-cases.mjs";

CaptureCases("firefox");
