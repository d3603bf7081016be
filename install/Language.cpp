#include "install/Language.h"
