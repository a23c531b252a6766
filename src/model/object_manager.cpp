#include "model/object_manager.h"
