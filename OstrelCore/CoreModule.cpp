// Keeps the module a real library while its first files land; removed when the module has sources.
namespace ostrel { const char *coreModuleName() { return "OstrelCore"; } }
