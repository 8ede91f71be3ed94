/* Test debuggee: raises exceptions through the run-time hook
   _DbgExcNotify the way the Pascal run-time library does, with exception
   objects and class records laid out as the 64-bit Linux debugger reads
   them (class-name slot at -136 and parent slot at -120 from the class
   pointer, message pointer at +16 in the object, the message text with
   its 8-byte length before it), a thread-naming exception first, then
   SIGCHLD (which does not stop) and SIGSEGV. */
#include <signal.h>
#include <stdint.h>
#include <string.h>

struct text { int64_t refs; int64_t length; char chars[64]; };
struct object { void *cls; void *pad; const char *message; };

static unsigned char exception_class[256], child_class[256], naming_class[256];
static const unsigned char exception_name[] = "\x09" "Exception";
static const unsigned char child_name[] = "\x06" "EChild";
static const unsigned char naming_name[] = "\x14" "EThreadNameException";
static struct text child_text, naming_text;
static struct object child_object, naming_object;

__attribute__((noinline)) void _DbgExcNotify(int kind, void *object, const char *name, void *unused, void *address)
{
    (void)kind; (void)object; (void)name; (void)unused; (void)address; /* HOOK_LINE */
}

static void *class_pointer(unsigned char *record) { return record + 160; }

static void set_class(unsigned char *record, const unsigned char *name, unsigned char *parent)
{
    const void *n = name;
    void *p = parent ? class_pointer(parent) : 0;
    memcpy(record + 160 - 136, &n, sizeof n);
    memcpy(record + 160 - 120, &p, sizeof p);
}

static void set_text(struct text *t, const char *s)
{
    t->length = (int64_t)strlen(s);
    memcpy(t->chars, s, strlen(s) + 1);
}

int main(void)
{
    set_class(exception_class, exception_name, 0);
    set_class(child_class, child_name, exception_class);
    set_class(naming_class, naming_name, exception_class);
    set_text(&naming_text, "Type=$1000,Flags=0,ThreadID=-1,Name=Worker");
    set_text(&child_text, "Something went wrong");
    naming_object.cls = class_pointer(naming_class);
    naming_object.message = naming_text.chars;
    child_object.cls = class_pointer(child_class);
    child_object.message = child_text.chars;
    /* Names go as the run-time library's short strings (a length byte first). */
    _DbgExcNotify(0, &naming_object, (const char *)naming_name, 0, (void *)&main);
    _DbgExcNotify(0, &child_object, (const char *)child_name, 0, (void *)&main); /* RAISE_LINE */
    raise(SIGCHLD);
    *(volatile int *)0 = 1; /* SEGV_LINE */
    return 0;
}
