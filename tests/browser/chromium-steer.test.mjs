// The extension's pages in Chromium (tests/browser/steer-cases.mjs).
import { SteerCases } from "./steer-cases.mjs";

SteerCases("chromium");
