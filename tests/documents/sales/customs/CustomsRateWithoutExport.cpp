// A library of the customs-rate file name that lacks its export.
extern "C" __attribute__((visibility("default"))) double KursyCelne(const char*, double)
{
    return 1.0;
}
