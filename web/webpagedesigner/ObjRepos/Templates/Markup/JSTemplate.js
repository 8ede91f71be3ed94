// JavaScript

