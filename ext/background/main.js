// The background: a persistent page in Firefox, a service worker in
// Chromium, the same modules in both. Every listener is added here, at the
// first run, as a service worker must.
import { startMenus } from "./menus.js";
import { startOffers } from "./offers.js";
import { startHelperState } from "./helperState.js";
import { startPageState } from "./pageState.js";
import { startPicker } from "./picker.js";
import { startMediaOffers } from "./mediaOffers.js";
import { connect } from "./nativePort.js";
import { startFramePorts } from "./framePorts.js";
import { startOpenTabs } from "./openTabs.js";
import { startCapture } from "./capture.js";
import { startDecisions } from "./decisions.js";

startFramePorts();
startMenus();
startOffers();
startHelperState();
startPageState();
startPicker();
startMediaOffers();
startDecisions();
startCapture();
connect();
startOpenTabs();
