// Everything of the headless toolkit in one include.
#pragma once

#include "objv/toolkit/application.hpp"
#include "objv/toolkit/buttons.hpp"
#include "objv/toolkit/control.hpp"
#include "objv/toolkit/data_source.hpp"
#include "objv/toolkit/edit.hpp"
#include "objv/toolkit/edit_mask.hpp"
#include "objv/toolkit/errors.hpp"
#include "objv/toolkit/form.hpp"
#include "objv/toolkit/grid.hpp"
#include "objv/toolkit/matrix.hpp"
#include "objv/toolkit/menu.hpp"
#include "objv/toolkit/page_control.hpp"
#include "objv/toolkit/record_set.hpp"
