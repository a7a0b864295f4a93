// A web shop library without the ShowOSCOrder the sales order list calls.
extern "C" int ShowOSCOrders()
{
    return 0;
}
