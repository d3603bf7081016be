// Chromium's background is a service worker: the same scripts as Firefox's
// background page, in the same order.
"use strict";
importScripts("common.js", "background.js");
