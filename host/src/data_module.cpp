// dtmDBGeral: the shell's shared database session, used by every query of every screen.
#include "objv/host/query.hpp"

#include "objv/toolkit/errors.hpp"

#include <soci/soci.h>

namespace objv::host {

DataModule::DataModule() = default;
DataModule::~DataModule() = default;

void DataModule::attach(std::unique_ptr<soci::session> session, Dialect dialect) {
    session_ = std::move(session);
    dialect_ = dialect;
}

void DataModule::detach() {
    session_.reset();
}

bool DataModule::attached() const {
    return session_ != nullptr;
}

soci::session& DataModule::session() {
    if (!session_)
        throw tk::Error("Não há conexão com o banco de dados.");
    return *session_;
}

DataModule& dtmDBGeral() {
    static DataModule module;
    return module;
}

} // namespace objv::host
