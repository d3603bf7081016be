// The one place of the library's version numbers.
#pragma once

#define KESTRIX_VERSION_MAJOR 1
#define KESTRIX_VERSION_MINOR 0
#define KESTRIX_VERSION_PATCH 0
#define KESTRIX_VERSION_BUILD 0
#define KESTRIX_VERSION_TEXT "1.0.0.0"
