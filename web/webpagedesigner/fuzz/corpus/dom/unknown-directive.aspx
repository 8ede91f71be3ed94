<%@ Bogus a=1 %><%@
 Page x=1 %>