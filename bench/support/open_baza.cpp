/*
 * Configures the connection first, publishes the module as core::Baza and then opens it; the path
 * constructor only supplies the configure step.
 */
#include "support/open_baza.h"

#include "database/support/fresh_database.h"

namespace kalvora::bench
{

OpenBaza::OpenBaza(const QString &path)
    : OpenBaza([&path](db::Connection &c) { testdb::configureConnection(c, path); })
{
}

OpenBaza::OpenBaza(const std::function<void(db::Connection &)> &configure)
{
    configure(baza.IB_Baza);
    core::Baza = &baza;
    baza.IB_Baza.open();
}

OpenBaza::~OpenBaza()
{
    // Cleared before the member baza is destroyed.
    core::Baza = nullptr;
}

} // namespace kalvora::bench
