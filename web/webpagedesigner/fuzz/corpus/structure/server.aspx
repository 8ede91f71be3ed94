<%@ Page Language="C#" %>
<html>
<body>
<asp:Label runat="server" id=a>
<% x = "y" %>
</body>
</html>
