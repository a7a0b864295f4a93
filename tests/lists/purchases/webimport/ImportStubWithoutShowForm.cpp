// An import library without the ShowForm the purchase list calls.
extern "C" int ShowFormular()
{
    return 0;
}
