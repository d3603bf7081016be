// The extension's pages in Firefox ESR (tests/browser/steer-cases.mjs).
import { SteerCases } from "./steer-cases.mjs";

SteerCases("firefox");
