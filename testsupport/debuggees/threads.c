/* Test debuggee: three worker threads meet at spot(); plain C data to inspect. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

struct point { int x; int y; char name[8]; double weight; };

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_barrier_t all_started; /* every worker exists before any reaches spot() */
static int total;
int watched; /* a watch target nothing touches */

int spot(int id, struct point *p)
{
    int local = id * 10;                       /* SPOT_LINE */
    total += local + p->x;
    return local;
}

static void *worker(void *arg)
{
    struct point p = { (int)(long)arg, 2, "pt", 1.5 };
    pthread_barrier_wait(&all_started);
    pthread_mutex_lock(&lock);
    spot((int)(long)arg, &p);
    pthread_mutex_unlock(&lock);
    return NULL;
}

int main(int argc, char **argv)
{
    pthread_t t[3];
    struct point origin = { 7, 8, "origin", 0.25 };
    int values[5] = { 1, 2, 3, 4, 5 };
    const char *text = "a \"quoted\" text";
    pthread_barrier_init(&all_started, NULL, 3);
    for (long i = 0; i < 3; ++i) pthread_create(&t[i], NULL, worker, (void *)i);
    for (int i = 0; i < 3; ++i) pthread_join(t[i], NULL);
    printf("%d %d %s %d\n", total, origin.x, text, values[2]);
    return argc > 5 ? 1 : 0;
}
