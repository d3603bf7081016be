// The downloads' cases in Chromium (tests/browser/capture-cases.mjs).
import { CaptureCases } from "./capture-cases.mjs";

CaptureCases("chromium");
