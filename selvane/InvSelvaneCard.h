// The inventory model of the Selvane cards. This is the one header that a user needs.
//
//     <selvane/types/SelvaneCardBase.h>  how entities are read, changed and watched
//     <kel/attrlog/Connection.h>         how they are replicated
//     <kel/generic/GenericIf.h>          how they are reached by name
#pragma once

#include <kel/attrlog/Connection.h>
#include <kel/entity/Path.h>
#include <kel/generic/ArgumentList.h>
#include <kel/generic/Cursor.h>
#include <kel/generic/Strep.h>
#include <selvane/attrlog_out/StateAdapters.h>
#include <selvane/types/FpgaPin.h>
#include <selvane/types/SelvaneCardBase.h>
#include <selvane/types/SelvanePcieFabriccard.h>
#include <selvane/types/SelvanePcieLinecard.h>
#include <selvane/types/SelvaneSlaveCard.h>
#include <selvane/types/SelvaneSupervisor.h>
