// TADOIBQuery: a read-only query on the shell's shared database that runs the text of the
// configured dialect with named parameters, bound (never pasted into the text).
#pragma once

#include "objv/host/shell_state.hpp"
#include "objv/toolkit/control.hpp"
#include "objv/toolkit/record_set.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace soci {
class session;
}

namespace objv::host {

class Param {
public:
    const std::string& name() const { return name_; }
    explicit Param(std::string name) : name_(std::move(name)) {}
    void set_string(std::string v) { value_ = std::move(v); }
    void Clear() { value_.reset(); }
    bool is_null() const { return !value_.has_value(); }
    const std::optional<std::string>& value() const { return value_; }
    Param& operator=(std::string v) {
        set_string(std::move(v));
        return *this;
    }

private:
    std::string name_;
    std::optional<std::string> value_; // null until set
};

class Params {
public:
    // Throws tk::Error naming the parameter when the query's texts do not use it.
    Param& ParamByName(const std::string& name);
    std::map<std::string, Param>& all() { return params_; }
    void declare(const std::string& name);

private:
    std::map<std::string, Param> params_;
};

class TADOIBQuery : public tk::Component {
public:
    TADOIBQuery(tk::Form* f, std::string name, tk::Control* parent);
    ~TADOIBQuery() override;

    // Texts by dialect: SQL for SQLite and PostgreSQL, SQL_ORACLE, SQL_MSSQL, SQL_IB.
    std::string SQL, SQL_ORACLE, SQL_MSSQL, SQL_IB;
    // The text for a dialect.
    const std::string& text_for(Dialect d) const;

    // Parameters are declared from the texts' ":NAME" markers (outside quotes) on first use.
    Param& ParamByName(const std::string& name) { return GetIBParams().ParamByName(name); }
    Params& GetIBParams();

    // Runs the text of the configured dialect on dtmDBGeral's session and loads the rows into
    // Query(). A database error is raised as tk::Error with a clear text.
    void Open();
    void Close();
    bool Active() const;
    bool IsEmpty() const;
    // The query's record set, bound to the screen's data source. Declare persistent string
    // fields on it before opening (Query().add_field(...)).
    tk::RecordSet& Query() { return *rows_; }

private:
    void declare_params();
    std::unique_ptr<tk::RecordSet> rows_;
    Params params_;
    bool declared_ = false;
};

// dtmDBGeral: the shell's shared data module; the shell gives it the session it opened.
class DataModule {
public:
    DataModule();
    ~DataModule();
    void attach(std::unique_ptr<soci::session> session, Dialect dialect);
    void detach();
    bool attached() const;
    // Throws tk::Error when no database has been attached.
    soci::session& session();
    Dialect dialect() const { return dialect_; }

private:
    std::unique_ptr<soci::session> session_;
    Dialect dialect_ = Dialect::SQLite;
};
DataModule& dtmDBGeral();

} // namespace objv::host
