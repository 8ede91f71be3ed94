<%@ Page Language="C#" %>
<html><head><title id=t lang=en>T</title></head><body>
<form runat="server"><asp:Label ID="L1" Text="<%# Eval(\"x\") %>" runat="server" />
<kest_caretpos></kest_caretpos><%-- note %> --%><table><% for(;;) { %><tr><td>a<% } %></table>
<!--[* if IE]>x<![endif]--><p>one<p>two<ul><li>a<li>b</ul></body></html>
