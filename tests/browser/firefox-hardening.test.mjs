// What a page may try, and pages open before the extension, in Firefox ESR (tests/browser/hardening-cases.mjs).
import { HardeningCases } from "./hardening-cases.mjs";

HardeningCases("firefox");
