#include "core/text/textgraphic.h"
