// A customs-rate library standing in for the one a company installs: the
// rate tells what it was asked. EUR gets 4 plus the day number's last three
// digits in ten-thousandths; the Windows-1250 name of the złoty gets
// 1.2345; any other name 0 (no rate).
#include <cmath>
#include <cstring>

extern "C" __attribute__((visibility("default"))) double KursyCelneZDnia(const char* Name, double Date)
{
    if (std::strcmp(Name, "EUR") == 0)
        return 4.0 + double(long(std::floor(Date)) % 1000) / 10000.0;
    if (std::strcmp(Name, "z\xB3oty") == 0)
        return 1.2345;
    return 0.0;
}
