/* Sample input whose first line names the class that the following declaration derives from TForm. */
TForm1
class PACKAGE TForm1 : public TForm
{
};
