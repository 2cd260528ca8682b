/*
 * Streams the rows of a query into one packet reply as they are read, value by value, without
 * gathering them here first.
 */
#include "methods/methods.hpp"

namespace objv::server {

void reply_rows(Call& call, Connection& c, const std::string& query, const Params& params,
                const std::vector<wire::FieldDef>& fields) {
    wire::PacketReplyWriter out = reply_writer(call, fields);
    c.for_each_row(query, params, fields, [&](const wire::Row& row) {
        out.begin_row();
        for (const wire::Value& v : row)
            out.value(v);
    });
    out.end();
}

void reply_pages(Call& call, Connection& c, PagedRows& pages,
                 const std::vector<wire::FieldDef>& fields) {
    wire::PacketReplyWriter out = reply_writer(call, fields);
    const auto row_of = [&](const wire::Row& row) {
        out.begin_row();
        for (const wire::Value& v : row)
            out.value(v);
    };
    // The body is empty because next passes the rows to row_of; one writer spans the pages, so
    // they form a single reply.
    while (pages.next(c, row_of)) {
    }
    out.end();
}

} // namespace objv::server
