// Everything of the host framework in one include.
#pragma once

#include "objv/host/base_forms.hpp"
#include "objv/host/connection.hpp"
#include "objv/host/date_edit.hpp"
#include "objv/host/functions.hpp"
#include "objv/host/lookup_button.hpp"
#include "objv/host/messages.hpp"
#include "objv/host/module_loader.hpp"
#include "objv/host/person.hpp"
#include "objv/host/query.hpp"
#include "objv/host/shell_state.hpp"
